// Hostile input from the host: texts at and past the host's limits, values
// that format to long texts, picks of nothing, clones the host cannot make,
// and layer tables as large as FIXLAYER's numbers and 16-bit numbers allow.
// Each case must end in a run that keeps every host rule (the fixture fails
// the test otherwise), reads nothing past a buffer (the sanitizer and
// valgrind runs see it) and leaves every record as the rules say.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "standin/operations/format.h"
#include "support/drawing.h"
#include "support/plugin_test.h"
#include "support/requests.h"

namespace {

using namespace orvel_test;

class HostileInputTest : public PluginTest {};
ORVEL_BOTH_TIMINGS(HostileInputTest);

// The answers after the name that take a command to its SetVar or AddLayer.
std::vector<Answer> withName(const std::string& command, Answer name, EntityId picked) {
  if (command == "GVD") return {name, ans::integer(2), ans::real(1.5f)};
  if (command == "GCOL") return {name, ans::color(5)};
  if (command == "GCOLE") return {name, ans::pick(picked)};
  return {name};
}

// A text answer longer than the host takes is cut to its limit (127 for a
// variable name, 255 for a layer name): the name stored is exactly the cut
// one, and what was handed over ends where the cut name does.
TEST_P(HostileInputTest, TextAnswersPastTheHostLimitGiveTheCutName) {
  struct Row {
    std::string command;
    size_t limit;
    const char* receiver;  // the host call that is handed the name
  };
  const std::vector<Row> rows = {
      {"GVD", 127, "SetVar"},   {"GDATE", 127, "SetVar"},      {"GCOL", 127, "SetVar"},
      {"GCOLE", 127, "SetVar"}, {"ADDLAYER", 255, "AddLayer"},
  };
  for (const Row& row : rows) {
    for (size_t length : {row.limit + 1, row.limit + 1000}) {
      SCOPED_TRACE(row.command + ", " + std::to_string(length) + " characters");
      reload();
      const std::string cut(row.limit, 'N');
      standin::RunReport report = run(
          row.command,
          withName(row.command, ans::text(std::string(length, 'N')), host().addEntity(line(6))));
      if (row.command == "ADDLAYER") {
        ASSERT_FALSE(host().layers().empty());
        EXPECT_EQ(host().layers().back().name, cut);
      } else {
        ASSERT_EQ(host().variables().size(), 1u);
        EXPECT_EQ(host().variables().begin()->first, cut);
      }
      std::vector<standin::TraceCall> handed = calls(report, row.receiver);
      ASSERT_EQ(handed.size(), 1u);
      EXPECT_EQ(readUnbounded(handed[0].args.at(0)), cut);
    }
  }
}

// GVD's value text: FormSt writes at most 64 bytes into the step's buffer,
// and the variable holds the value as the host renders it with the low 8
// bits of the decimals answer, cut to 63 characters. Every decimals byte
// meets values whose renderings are longest, shortest and not numbers.
TEST_P(HostileInputTest, GvdValueTextStaysWithinItsBufferForEveryDecimalsByte) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<float> values = {FLT_MAX, -FLT_MAX, 1e-45f, -1e-45f,     std::nanf(""), inf,
                                     -inf,    0.0f,     -0.0f,  123456.789f, FLT_MIN};
  std::vector<int32_t> decimals;
  for (int32_t d = 0; d <= 255; ++d) decimals.push_back(d);
  for (int32_t d : {256, 256 + 2, 256 + 255, 0x10003, -1, -2, -256, INT32_MIN, INT32_MAX})
    decimals.push_back(d);

  for (float value : values) {
    const uint32_t bits = bitsOf(value);
    for (int32_t d : decimals) {
      run("GVD", {ans::text("V"), ans::integer(d), ans::bits(bits)});
      const std::string& stored = host().variables().at("V");
      const uint8_t byte = static_cast<uint8_t>(static_cast<uint32_t>(d));
      const std::string expected = standin::formatFloat(bits, byte).substr(0, 63);
      ASSERT_EQ(stored, expected) << "value bits 0x" << std::hex << bits << std::dec
                                  << ", decimals " << d;
      ASSERT_LE(stored.size(), 63u);
    }
  }
}

// A pick that the host answers with no record: GCOLE reads nothing and sets
// nothing, whether nothing was picked or the entity picked no longer lives.
TEST_P(HostileInputTest, GcolePickingNoRecordSetsNothing) {
  const EntityId erased = host().addEntity(note());
  run("DELNOTES");
  ASSERT_FALSE(host().isLive(erased));
  host().setVariable("E", "old");
  for (Answer pick : {ans::pickNothing(), ans::pick(erased), ans::pick(0xDEAD)}) {
    standin::RunReport report = run("GCOLE", {ans::text("E"), pick});
    EXPECT_EQ(opsAfterLast(report, "ReqData"), std::vector<std::string>{"CmdEnd"});
    EXPECT_EQ(host().variables(), (std::map<std::string, std::string>{{"E", "old"}}));
  }
}

// DLClone answering no record: that text stays as it was, every other text
// changes, and undoing the run's one step gives back the whole drawing.
TEST_P(HostileInputTest, FailedClonesLeaveTheirTextsAloneAndUndoRestores) {
  struct Row {
    std::string name;
    std::set<size_t> failing;  // indices into the texts below
  };
  const std::vector<Row> rows = {
      {"the first", {0}}, {"the last", {2}}, {"all", {0, 1, 2}}, {"none", {}}};
  for (const std::string command : {"FONTARIAL", "STRFACT"}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(command + ": " + row.name + " fails");
      reload();
      const std::vector<EntityFields> drawing = {text(3), line(1), text(4), note(),
                                                 text(5, bitsOf(0.5f))};
      const std::vector<EntityId> ids = addEntities(host(), drawing);
      const std::vector<size_t> texts = {0, 2, 4};
      for (size_t t : row.failing) host().options.cloneFails.insert(ids[texts[t]]);
      std::vector<EntityBytes> bytes;
      for (EntityId id : ids) bytes.push_back(host().recordBytes(id));
      const standin::DrawingState before = host().snapshot();

      std::vector<Answer> answers;
      if (command == "STRFACT") answers = {ans::real(2.0f), ans::select(ids)};
      run(command, answers);
      for (size_t i = 0; i < ids.size(); ++i) {
        EntityFields expected = drawing[i];
        const size_t t =
            static_cast<size_t>(std::find(texts.begin(), texts.end(), i) - texts.begin());
        if (t < texts.size() && row.failing.count(t) == 0) {
          if (command == "FONTARIAL")
            expected.font = 0;
          else
            expected.stretchBits = bitsOf(2.0f);
        }
        EXPECT_EQ(host().recordBytes(ids[i]), withFields(bytes[i], expected)) << "entity " << i;
      }
      EXPECT_EQ(host().undoSteps(), 1u);
      ASSERT_TRUE(host().undo());
      EXPECT_TRUE(host().snapshot() == before) << "undo did not restore the drawing byte for byte";
    }
  }
}

// The largest tables: 32,513 records (MERGE, STANDARD and the 32,511 others
// that the numbers 256 to 32766 hold, nextLayerNr ending at 32767) whose old
// numbers collide with each other and with the new numbers handed out; and
// all 65,536 that 16-bit numbers can tell apart, which FIXLAYER
// must leave as they are (renumbered, they would wrap onto one another).
TEST_P(HostileInputTest, FixlayerRenumbersTheLargestTableAndLeavesALargerOneAlone) {
  for (size_t kRecords : {size_t{32513}, size_t{65536}}) {
    SCOPED_TRACE(std::to_string(kRecords) + " records");
    reload();
    const size_t kMerge = 12345, kStandard = kRecords - 11215;
    std::vector<LayerSpec> table(kRecords);
    uint16_t counter = 256;
    for (size_t i = 0; i < kRecords; ++i) {
      LayerSpec& l = table[i];
      l.name = i == kMerge ? "MERGE" : i == kStandard ? "STANDARD" : "L" + std::to_string(i);
      l.flags = 0x41;
      // Old numbers from -20000 to 19999 (so many collide); every 97th
      // record already holds the number it will get.
      l.number = static_cast<int16_t>(-20000 + static_cast<int32_t>((i * 7919) % 40000));
      if (i == kMerge) l.number = 77;
      if (i == kStandard) l.number = 1;
      if (i != kMerge && i != kStandard) {
        if (i % 97 == 0) l.number = static_cast<int16_t>(counter);
        ++counter;
      }
    }
    host().setLayers(table, 999);

    // Entities on the layers of every 13th record, and on numbers no record holds.
    std::vector<int16_t> entityLayers;
    for (size_t i = 0; i < kRecords; i += 13) entityLayers.push_back(table[i].number);
    for (int16_t free : {int16_t{25000}, int16_t{-32768}, int16_t{32767}, int16_t{-25000}})
      entityLayers.push_back(free);
    std::vector<EntityId> ids;
    std::vector<EntityBytes> bytes;
    for (size_t i = 0; i < entityLayers.size(); ++i) {
      ids.push_back(host().addEntity(line(static_cast<uint8_t>(i), entityLayers[i], 2, 3)));
      bytes.push_back(host().recordBytes(ids.back()));
    }

    if (kRecords > 32513) {
      const standin::DrawingState before = host().snapshot();
      standin::RunReport report = run("FIXLAYER");
      EXPECT_EQ(report.opNames(0), (std::vector<std::string>{"GetIBlk", "ErrorBox", "CmdEnd"}));
      EXPECT_EQ(host().messages().size(), 1u);
      EXPECT_TRUE(host().snapshot() == before) << "the table and the entities as they were";
      continue;
    }

    // The expectation: new numbers in table order, each old number owned by
    // the first record that carried it.
    std::vector<LayerSpec> expected = table;
    std::map<int16_t, size_t> owner;
    uint16_t next = 256;
    for (size_t i = 0; i < kRecords; ++i) {
      const std::string& name = table[i].name;
      expected[i].number = name == "MERGE"      ? 0
                           : name == "STANDARD" ? 1
                                                : static_cast<int16_t>(next++);
      expected[i].flags = 0;
      owner.emplace(table[i].number, i);
    }
    std::vector<int16_t> expectedLayers = entityLayers;
    for (int16_t& layer : expectedLayers) {
      auto found = owner.find(layer);
      if (found == owner.end()) continue;
      const size_t i = found->second;
      if (expected[i].number != layer) expected[i].flags = 0x80;
      layer = expected[i].number;
    }
    ASSERT_EQ(static_cast<int16_t>(next), static_cast<int16_t>(256 + kRecords - 2));

    standin::RunReport report = run("FIXLAYER");
    EXPECT_LE(report.count("DLScan"), 1u);
    EXPECT_EQ(report.opNames(0),
              (std::vector<std::string>{"GetIBlk", "DLScan", "IBlkSVC", "CmdEnd"}));
    EXPECT_EQ(host().nextLayerNr(), static_cast<int16_t>(next));
    EXPECT_TRUE(host().messages().empty());
    const std::vector<LayerSpec> after = host().layers();
    ASSERT_EQ(after.size(), kRecords);
    size_t wrong = 0;
    for (size_t i = 0; i < kRecords; ++i)
      if (after[i] != expected[i] && wrong++ < 5)
        ADD_FAILURE() << "record " << i << ": " << ::testing::PrintToString(after[i])
                      << ", expected " << ::testing::PrintToString(expected[i]);
    EXPECT_EQ(wrong, 0u) << "records renumbered other than the rules say";
    for (size_t i = 0; i < ids.size(); ++i) {
      EntityFields f = line(static_cast<uint8_t>(i), expectedLayers[i], 2, 3);
      ASSERT_EQ(host().recordBytes(ids[i]), withFields(bytes[i], f))
          << "entity " << i << " from layer " << entityLayers[i];
    }
  }
}

}  // namespace
