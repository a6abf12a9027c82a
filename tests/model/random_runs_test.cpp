// Random cases: each a fresh host with a freshly loaded plug-in (so every
// answer variable starts as at load), a random drawing and host set-up, and a
// random sequence of commands with random answers and cancels, each run
// checked against the model. A case is named by its seed alone: a failure
// prints ORVEL_SEED=<seed>, and running with that variable set replays just
// that case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/generate.h"
#include "model/session.h"
#include "model/settings.h"

namespace orvel_model {
namespace {

constexpr uint64_t kBaseSeed = 0x0A7E1C0DEull;

// Runs one case; returns false when it failed.
bool runCase(uint64_t seed) {
  SCOPED_TRACE("replay with ORVEL_SEED=" + std::to_string(seed));
  Rng rng(seed);
  standin::NextTiming timing =
      rng.chance(1, 2) ? standin::NextTiming::AfterReturn : standin::NextTiming::FromInsideReqData;
  Session session(timing);
  if (!session.loaded()) {
    ADD_FAILURE() << "cannot load " << standin::defaultPluginPath() << ": " << session.loadError();
    return false;
  }
  session.randomize(rng);
  std::string history =
      std::string("timing ") +
      (timing == standin::NextTiming::AfterReturn ? "AfterReturn" : "FromInsideReqData") + "\n";
  uint32_t runs = 1 + rng.below(12);
  for (uint32_t r = 0; r < runs; ++r) {
    std::string command = randomCommand(rng);
    std::vector<Answer> script = randomScript(rng, command, session.model());
    history += describeRun(command, script) + "\n";
    std::string problems = session.step(command, script, &rng);
    if (!problems.empty()) {
      ADD_FAILURE() << "run " << r + 1 << " of the case disagrees with the model.\nRuns:\n"
                    << history << problems;
      return false;
    }
  }
  return true;
}

// The runs draw every command the plug-in registers: one the model lacks
// would never be run against it.
TEST(RandomRuns, TheModelKnowsEveryCommandThePluginRegisters) {
  Session session(standin::NextTiming::AfterReturn);
  ASSERT_TRUE(session.loaded()) << session.loadError();
  std::vector<std::string> modelled;
  for (const CommandShape& shape : commandShapes()) modelled.push_back(shape.name);
  EXPECT_EQ(modelled, session.host().commandNames());
}

TEST(RandomRuns, EveryRunAgreesWithTheModel) {
  if (auto seed = replaySeed()) {
    runCase(*seed);
    return;
  }
  uint64_t cases = randomCases();
  int failures = 0;
  for (uint64_t i = 0; i < cases && failures < 3; ++i)
    if (!runCase(caseSeed(kBaseSeed, i))) ++failures;
}

}  // namespace
}  // namespace orvel_model
