// The exit codes of the tool, the same for each of its commands (a script's
// run, check, diff): what a caller's script tests.
#pragma once

namespace standin::cli {

enum ExitCode : int {
  kExitOk = 0,
  kExitExpectFailed = 1,  // the script ran to its end, but an expect did not hold
  kExitDiffer = 1,        // diff: the modules' runs differ (the same code: "not as expected")
  kExitBadInput = 2,      // a bad option, drawing file or script line; nothing was written
  kExitHostRule = 3,      // a run broke a rule of the host protocol; nothing was written
  kExitOwnFailure = 4,    // the tool itself failed (check: no worker or trial process could be made)
};

}  // namespace standin::cli
