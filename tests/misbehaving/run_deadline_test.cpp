// The time-out of a worker's runs: before its first run a worker has a
// minute more than the time-out (a fresh process on a loaded machine), and
// each run that begins starts the time-out again, so that a run past it is
// stopped within the time-out of its own start.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "standin/validator/check_isolation.h"

namespace standin::cli {
namespace {

using namespace std::chrono_literals;

void beginRun(ResultCollector& results, uint32_t run) {
  results.take({EventKind::RunBegins, run, {}});
}

TEST(RunDeadline, GivesTheStartAMinuteAndEachRunTheTimeOutFromItsBeginning) {
  ResultCollector results;
  results.beginPart("BREAK");
  RunDeadline deadline(0.5, results);
  EXPECT_GT(deadline.left(), 59s) << "the worker's start has a minute more";
  deadline.noteRuns();  // no run yet: nothing changes
  EXPECT_GT(deadline.left(), 59s);

  beginRun(results, 1);
  deadline.noteRuns();
  EXPECT_LE(deadline.left(), 500ms) << "a run has the time-out, no more";
  EXPECT_GT(deadline.left(), 250ms);

  std::this_thread::sleep_for(300ms);
  beginRun(results, 2);
  deadline.noteRuns();
  EXPECT_GT(deadline.left(), 250ms) << "the next run's time-out starts at its beginning";
  EXPECT_LE(deadline.left(), 500ms);

  std::this_thread::sleep_for(600ms);
  EXPECT_TRUE(deadline.passed());
}

}  // namespace
}  // namespace standin::cli
