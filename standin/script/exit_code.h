// The exit codes of the tool, the same for each of its commands (a script's
// run, check, diff): what a caller's script tests, and what each means to
// each command, as their --help lists it.
#pragma once

#include <cstddef>

namespace standin::cli {

enum ExitCode : int {
  kExitOk = 0,
  kExitExpectFailed = 1,  // the script ran to its end, but an expect did not hold
  kExitDiffer = 1,        // diff: the modules' runs differ (the same code: "not as expected")
  kExitBadInput = 2,      // a bad option, drawing file or script line; nothing was written
  kExitHostRule = 3,      // a run broke a rule of the host protocol; nothing was written
  kExitOwnFailure = 4,    // the tool itself failed (check: no worker or trial process could be made)
};

// The commands of the tool, as the meanings below are given for each.
enum class ExitsOf : size_t { Script, Check, Diff };

// What a code means to one who ran each command; nullptr where that
// command never ends so.
struct ExitMeaning {
  ExitCode code;
  const char* meaning[3];  // by ExitsOf
};

inline constexpr ExitMeaning kExitMeanings[] = {
    {kExitOk,
     {"the script ran to its end and every expect held", "nothing broke",
      "every run agrees (or, with --record, the recording is written)"}},
    {kExitExpectFailed,
     {"the script ran to its end, but an expect failed", nullptr, "some runs differ"}},
    {kExitBadInput,
     {"bad input: an option, the drawing, a script line, a file that cannot be read or "
      "written (standard output and standard error included); nothing is written",
      "bad input: an option, a drawing that cannot be read, a file that cannot be written, or "
      "a module that cannot be loaded",
      "bad input: an option, a drawing or recording that cannot be read, or a module that "
      "cannot be loaded"}},
    {kExitHostRule,
     {"a run, or loading or unloading the plug-in, broke a rule of the host protocol, the "
      "rule named (a crash, an end of the process and a run past --timeout are rules too), or "
      "the plug-in imports an operation this host lacks; nothing is written (a terminal "
      "session goes on after a run's broken rule, and writes --out at its end)",
      "a host rule broke, or the module imports an operation this host does not provide",
      "a module broke a host rule (in a recording too), or imports an operation this host "
      "does not provide"}},
    {kExitOwnFailure,
     {nullptr,
      "the check itself failed, never the module: no worker process, pipe or thread could be "
      "made, or a worker ended before it began its part (what it said is quoted)",
      nullptr}},
};

}  // namespace standin::cli
