// Endurance: one plug-in, loaded once, runs ORVEL_ENDURANCE_RUNS commands in
// a row (100000 by default) on one drawing that holds every kind of entity
// and gets new notes now and then once DELNOTES has taken them all. The
// answer variables live through all of them, so any drift (an answer lost, reset, or leaked into
// another command's variable; state carried over from one run to the next) shows as a difference
// from the model, which keeps the answers exactly as the sharing rules say. The stand-in runs lean
// (no trace, no screen checks) except on every kFullCheckEvery-th run, which has all the host's
// checks on, and the host's mark of its entities held against a copy; host and model are
// compared after every kCompareEvery runs (every run, as it stands) and at the end.
#include <gtest/gtest.h>

#include <string>

#include "model/generate.h"
#include "model/session.h"
#include "model/settings.h"

namespace orvel_model {
namespace {

constexpr uint64_t kSeed = 0xE17D0BA5Eull;
constexpr uint64_t kCompareEvery = 1;
constexpr uint64_t kFullCheckEvery = 128;  // in comparisons

// Every kind of entity the commands tell apart, in turn.
standin::EntityFields enduranceEntity(Rng& rng, uint32_t i) {
  static const uint8_t kTypes[] = {5, 17, 0x81, 1, 5, 0x80, 17, 0xFF};
  static const std::vector<int16_t> kLayers = {0, 1, 256, 257, 258, -1, 300};
  standin::EntityFields f = randomEntity(rng, kLayers);
  f.type = kTypes[i % sizeof kTypes];
  return f;
}

void addEntities(Session& s, Rng& rng, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    EntityId id = s.host().addEntity(enduranceEntity(rng, i));
    s.model().entities.emplace_back(id, s.host().recordBytes(id));
  }
}

// DELNOTES thins the drawing out; now and then new notes (and a few others)
// come in. Rarely: the host never reuses the place of an erased entity, and a
// drawing full of erased places makes every scan and snapshot slower.
void topUp(Session& s, Rng& rng) {
  for (const auto& [id, e] : s.model().entities)
    if (e[ent_off::type] == 0x81) return;
  addEntities(s, rng, 3);
}

TEST(Endurance, ManyRunsOnOneLoadedPluginKeepExactlyTheSharedAnswers) {
  const uint64_t runs = enduranceRuns();
  Rng rng(kSeed);
  Session session(standin::NextTiming::AfterReturn);
  ASSERT_TRUE(session.loaded()) << session.loadError();
  session.randomize(rng);
  addEntities(session, rng, 24);
  std::vector<std::string> layerNames = {"MERGE", "merge", "STANDARD", "", std::string(300, 'L')};
  for (int i = 0; i < 40; ++i) layerNames.push_back("L" + std::to_string(i));
  World world;  // every host operation present, no failing clones
  session.setWorld(world);

  for (uint64_t i = 0; i < runs; ++i) {
    bool compare = i % kCompareEvery == kCompareEvery - 1 || i + 1 == runs;
    bool full = compare && (i / kCompareEvery) % kFullCheckEvery == 0;
    session.host().options.lean = !full;
    session.checkMarks = full;
    session.host().options.timing =
        (i / 1000) % 2 ? standin::NextTiming::FromInsideReqData : standin::NextTiming::AfterReturn;
    if (i % 1000 == 0) topUp(session, rng);
    // Now and then the host's layer table is replaced (layers renamed or
    // renumbered by other means), so that FIXLAYER meets colliding numbers
    // again and not only a table it has put in order.
    if (i % 2500 == 1250) {
      LayerTable table = randomLayerTable(rng);
      session.host().setLayers(table.layers, table.nextLayerNr);
      session.model().layerBlock = session.host().snapshot().layerBlock;
    }
    std::string command = randomCommand(rng);
    std::vector<Answer> script = randomScript(rng, command, session.model());
    // A bounded set of layer names, so that the table stops growing and the
    // run stays linear.
    if (command == "ADDLAYER" && script[0].kind == Answer::Kind::Text && rng.chance(15, 16))
      script[0].text = layerNames[rng.below(static_cast<uint32_t>(layerNames.size()))];
    std::string problems = session.step(command, script, compare ? &rng : nullptr, compare);
    ASSERT_TRUE(problems.empty()) << "run " << i + 1 << " of " << runs << " ("
                                  << describeRun(command, script)
                                  << ") disagrees with the model (compared every " << kCompareEvery
                                  << " runs):\n"
                                  << problems;
  }
  EXPECT_EQ(session.compareAll(), "");
}

}  // namespace
}  // namespace orvel_model
