// Endurance: one plug-in, loaded once, runs ORVEL_ENDURANCE_RUNS commands in
// a row (100000 by default) on one drawing that is topped up with new
// entities as DELNOTES thins it out. The answer variables live through all
// of them, so any drift (an answer lost, reset, or leaked into another
// command's variable; state carried over from one run to the next) shows as
// a difference from the model, which keeps the answers exactly as the
// sharing rules say. The stand-in runs lean (no trace, no screen checks);
// host and model are compared every kCompareEvery runs and at the end, and
// every kFullCheckEvery-th stretch of runs also runs with the host's checks on.
#include <gtest/gtest.h>

#include <string>

#include "model/generate.h"
#include "model/session.h"
#include "model/settings.h"

namespace orvel_model {
namespace {

constexpr uint64_t kSeed = 0xE17D0BA5Eull;
constexpr uint64_t kCompareEvery = 16;
constexpr uint64_t kFullCheckEvery = 8;  // in stretches of kCompareEvery runs

void topUp(Session& s, Rng& rng) {
  if (s.model().entities.size() >= 8) return;
  std::vector<int16_t> pool = {0, 1, 256, 257, 258, -1, 300};
  for (int i = 0; i < 16; ++i) {
    EntityId id = s.host().addEntity(randomEntity(rng, pool));
    s.model().entities.emplace_back(id, s.host().recordBytes(id));
  }
}

TEST(Endurance, ManyRunsOnOneLoadedPluginKeepExactlyTheSharedAnswers) {
  const uint64_t runs = enduranceRuns();
  Rng rng(kSeed);
  Session session(standin::NextTiming::AfterReturn);
  ASSERT_TRUE(session.loaded()) << session.loadError();
  session.randomize(rng);
  World world;  // every host operation present, no failing clones
  session.setWorld(world);

  for (uint64_t i = 0; i < runs; ++i) {
    bool compare = i % kCompareEvery == kCompareEvery - 1 || i + 1 == runs;
    bool full = compare && (i / kCompareEvery) % kFullCheckEvery == 0;
    session.host().options.lean = !full;
    session.host().options.timing =
        (i / 1000) % 2 ? standin::NextTiming::FromInsideReqData : standin::NextTiming::AfterReturn;
    topUp(session, rng);
    std::string command = randomCommand(rng);
    std::vector<Answer> script = randomScript(rng, command, session.model());
    std::string problems = session.step(command, script, compare ? &rng : nullptr, compare);
    ASSERT_TRUE(problems.empty()) << "run " << i + 1 << " of " << runs << " (" << describeRun(command, script)
                                  << ") disagrees with the model; the last " << kCompareEvery
                                  << " runs were not compared:\n"
                                  << problems;
  }
  EXPECT_EQ(session.compareAll(), "");
}

}  // namespace
}  // namespace orvel_model
