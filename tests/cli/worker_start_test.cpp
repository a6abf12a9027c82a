// A worker of the check under Windows is the tool started again with the
// check's own command line and its part. One that fails before it begins
// its part (a command line it refuses, a drawing it cannot read) has not
// loaded the module: its end is the check's own failure, never a rule the
// module broke.
#include <gtest/gtest.h>

#include "standin/validator/check_isolation.h"

namespace standin::cli {
namespace {

struct Refused {
  const char* what;
  std::vector<std::string> args;
  const char* said;  // what the worker's refusal names
};

TEST(WorkerStart, AWorkerThatEndsBeforeItsPartIsTheChecksOwnFailure) {
  const Refused cases[] = {
      {"an option it does not take", {"check", "--no-such-option"}, "--no-such-option"},
      {"a drawing it cannot read", {"check", "no-such-drawing.json"}, "no-such-drawing.json"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.what);
    CheckSetup setup;
    setup.path = ORVEL_PLUGIN_FILE;
    WorkerStart start{ORVEL_TOOL_FILE, c.args};
    ResultCollector results;
    try {
      runPartIsolated(setup, start, PartChoice{}, 10, results);
      ADD_FAILURE() << "the worker's end was taken for the module's";
    } catch (const WorkerNotStarted& failed) {
      EXPECT_NE(failed.why.find("a worker ended before it began its part"), std::string::npos)
          << failed.why;
      EXPECT_NE(failed.why.find("(exit code 2)"), std::string::npos) << failed.why;
      EXPECT_NE(failed.why.find(c.said), std::string::npos) << failed.why;
    }
    EXPECT_TRUE(results.result(kLoadUnit).breaks.empty()) << "no rule of the module's";
  }
}

}  // namespace
}  // namespace standin::cli
