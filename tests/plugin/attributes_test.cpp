// The attribute replacement commands against a small model of their effect:
// each compares one field (widened: 8 bits without sign, 16 with sign) with
// the first answer and stores the second into another field (16 bits: the
// low bits; a line width: the float's bits as they are). Every case compares
// whole records, so a byte changed outside the written field shows.

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/drawing.h"
#include "support/plugin_test.h"
#include "support/requests.h"

namespace {

using namespace orvel_test;

class AttributesTest : public PluginTest {};
ORVEL_BOTH_TIMINGS(AttributesTest);

// Type and Color are only compared, LineWidth is only written, and the other three serve as both.
// This is why widened() and store() each throw for the fields that lie outside their own role.
enum class Field { Type, Color, Layer, LineStyle, FillStyle, LineWidth };

// One row of the model: which field a command tests, which it overwrites, and whether its matches
// are redrawn. The expected scan results and redraw counts are all worked out from these rows.
struct Rule {
  std::string command;
  Field compared;
  Field written;
  // True where every matched entity must be undrawn and drawn once; the rows that write the layer
  // have it false and must draw nothing.
  bool redrawn;
};

const std::vector<Rule> kRules = {
    {"FS2FS", Field::FillStyle, Field::FillStyle, true},
    {"FSN2FSN", Field::FillStyle, Field::FillStyle, true},
    {"C2LW", Field::Color, Field::LineWidth, true},
    {"C2LS", Field::Color, Field::LineStyle, true},
    {"FS2L", Field::FillStyle, Field::Layer, false},
    {"MPOLY2L", Field::Type, Field::Layer, false},
    {"LS2LW", Field::LineStyle, Field::LineWidth, true},
    {"L2LW", Field::Layer, Field::LineWidth, true},
};

// The reference points into kRules and stays valid for the whole run. A command without a row
// throws, so a mistyped name in a case cannot pass as a run that matches nothing.
const Rule& ruleOf(const std::string& command) {
  for (const Rule& r : kRules)
    if (r.command == command) return r;
  throw std::logic_error("no rule for " + command);
}

// Widening to 32 bits decides what can match: a fill style held as 0xFFFF comes back as -1, so an
// answer of -1 matches it and 65535 does not, while a colour byte of 255 comes back as 255 and
// never as -1.
int32_t widened(const EntityFields& f, Field field) {
  switch (field) {
    case Field::Type:
      return f.type;
    case Field::Color:
      return f.color;
    case Field::Layer:
      return f.layer;
    case Field::LineStyle:
      return f.lineStyle;
    case Field::FillStyle:
      return f.fillStyle;
    case Field::LineWidth:
      break;
  }
  throw std::logic_error("not an integer field");
}

void store(EntityFields& f, Field field, const Answer& value) {
  // Going through unsigned types drops the high half without regard to sign: 65537 (0x10001)
  // leaves 1, 0x12345 leaves 0x2345, and -70000 leaves -4464.
  const int16_t low =
      static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value.integer)));
  switch (field) {
    case Field::Layer:
      f.layer = low;
      break;
    case Field::LineStyle:
      f.lineStyle = low;
      break;
    case Field::FillStyle:
      f.fillStyle = low;
      break;
    case Field::LineWidth:
      // The bits are copied without passing through a float, so a NaN payload or the sign of -0
      // survives for the comparison.
      f.lineWidthBits = value.realBits;
      break;
    default:
      throw std::logic_error("not a written field");
  }
}

// Applies one run to the model; returns how many entities it changed.
size_t applyRun(const std::string& command, const std::vector<Answer>& answers,
                std::vector<EntityFields>& model) {
  const Rule& rule = ruleOf(command);
  // MPOLY2L asks for no value to compare: its key is the fixed entity type and its only answer is
  // the new layer. The other commands take the key first and the new value second, and at() throws
  // if a case gives too few answers.
  const int32_t key = command == "MPOLY2L" ? standin::xp::kEntMpoly : answers.at(0).integer;
  const Answer& value = command == "MPOLY2L" ? answers.at(0) : answers.at(1);
  size_t matched = 0;
  for (EntityFields& f : model) {
    // Each entity is tested once, before its own store, so FS2FS with 1 and 2 does not meet its
    // result again. An entity whose new value equals the old one still counts as matched, and so
    // is still expected to be redrawn.
    if (widened(f, rule.compared) != key) continue;
    store(f, rule.written, value);
    ++matched;
  }
  return matched;
}

struct CommandRun {
  std::string command;
  std::vector<Answer> answers;
};

// The runs are applied in order to the same drawing, so a later run sees what an earlier one
// stored.
struct Case {
  std::string name;
  std::vector<EntityFields> drawing;
  std::vector<CommandRun> runs;
};

EntityFields fill(int16_t fillStyle) { return line(0, 0, 0, fillStyle); }
EntityFields styled(int16_t lineStyle) { return line(0, 0, lineStyle, 0); }
EntityFields onLayer(int16_t layer) { return line(0, layer, 0, 0); }
EntityFields colored(uint8_t color) { return line(color, 0, 0, 0); }
// Starts on layer 3, so that a move to another layer shows; only the type differs between entities
// made here.
EntityFields ofType(uint8_t type) {
  EntityFields f = line(0, 3, 0, 0);
  f.type = type;
  return f;
}

const std::vector<EntityFields> kFills = {fill(-1), fill(0), fill(1), fill(2), fill(-2)};
// 0, 3 and 255 are the low bytes of 256, 259 and 511, so a command that cut its answer to 8 bits
// before comparing would wrongly match one of these.
const std::vector<EntityFields> kColors = {colored(0), colored(1), colored(3), colored(255),
                                           colored(254)};

std::vector<Case> cases() {
  using ans::bits;
  using ans::integer;
  using ans::real;
  // Many cases come in pairs over the same drawing, one answer that must match and one with the
  // same low bits that must not, such as -1 and 65535 against 0xFFFF.
  std::vector<Case> c = {
      {"fill style 0xFFFF matches -1", kFills, {{"FS2FS", {integer(-1), integer(9)}}}},
      {"fill style 0xFFFF never matches 65535", kFills, {{"FS2FS", {integer(65535), integer(9)}}}},
      {"fill style number 0xFFFF matches -1", kFills, {{"FSN2FSN", {integer(-1), integer(9)}}}},
      {"fill style number 0xFFFF never matches 65535",
       kFills,
       {{"FSN2FSN", {integer(65535), integer(9)}}}},
      {"FS2L 0xFFFF matches -1", kFills, {{"FS2L", {integer(-1), integer(7)}}}},
      {"FS2L 0xFFFF never matches 65535", kFills, {{"FS2L", {integer(65535), integer(7)}}}},
      {"line style 0xFFFF matches -1",
       {styled(-1), styled(1)},
       {{"LS2LW", {integer(-1), real(2.5f)}}}},
      {"line style 0xFFFF never matches 65535",
       {styled(-1), styled(1)},
       {{"LS2LW", {integer(65535), real(2.5f)}}}},
      {"layer 0xFFFF matches -1", {onLayer(-1), onLayer(1)}, {{"L2LW", {integer(-1), real(2.5f)}}}},
      {"layer 0xFFFF never matches 65535",
       {onLayer(-1), onLayer(1)},
       {{"L2LW", {integer(65535), real(2.5f)}}}},
      {"colour 255 matches 255",
       kColors,
       {{"C2LW", {integer(255), real(2.5f)}}, {"C2LS", {integer(255), integer(4)}}}},
      {"colour 255 never matches -1",
       kColors,
       {{"C2LW", {integer(-1), real(2.5f)}}, {"C2LS", {integer(-1), integer(4)}}}},
      {"colour answers outside 0..255 match nothing",
       kColors,
       {{"C2LW", {integer(256), real(2.5f)}},
        {"C2LW", {integer(259), real(2.5f)}},
        {"C2LW", {integer(-256), real(2.5f)}},
        {"C2LS", {integer(511), integer(4)}},
        {"C2LS", {integer(0x100), integer(4)}}}},
      {"65537 stored leaves 1",
       {line(3, 0, 0, 2), mpoly(0)},
       {{"FS2FS", {integer(2), integer(65537)}},
        {"C2LS", {integer(3), integer(65537)}},
        {"FS2L", {integer(1), integer(65537)}},
        {"MPOLY2L", {integer(65537)}}}},
      {"stores keep the low 16 bits",
       {line(3, 0, 0, 2)},
       {{"FS2FS", {integer(2), integer(-1)}},
        {"FS2FS", {integer(-1), integer(0x12345)}},
        {"C2LS", {integer(3), integer(-70000)}}}},
      {"MPOLY2L moves only type 17",
       {ofType(1), ofType(standin::xp::kEntText), ofType(16), ofType(standin::xp::kEntMpoly),
        ofType(18), ofType(standin::xp::kEntNote), ofType(0x91), ofType(standin::xp::kEntMpoly)},
       {{"MPOLY2L", {integer(40)}}}},
      {"FS2L moves without touching style or width",
       {[] {
          EntityFields f = line(3, 2, 4, 6);
          // A width other than the default of the helper makes a stray write to it visible when
          // the layer moves.
          f.lineWidthBits = bitsOf(1.5f);
          return f;
        }(),
        fill(5)},
       {{"FS2L", {integer(6), integer(300)}}}},
      {"the same fill style twice leaves the drawing as it was",
       kFills,
       {{"FS2FS", {integer(1), integer(1)}}}},
      {"FSN2FSN after FS2FS uses its own answers",
       kFills,
       {{"FS2FS", {integer(1), integer(2)}}, {"FSN2FSN", {integer(2), integer(-2)}}}},
      {"LS2LW after C2LS uses its own line style",
       {line(3, 0, 0, 0), line(0, 0, 3, 0), line(0, 0, 4, 0)},
       {{"C2LS", {integer(3), integer(4)}}, {"LS2LW", {integer(4), real(0.25f)}}}},
      {"L2LW on a layer no entity has",
       {onLayer(1), onLayer(2)},
       {{"L2LW", {integer(77), real(2.5f)}}}},
  };
  // Line widths move as their bits: NaN payloads, -0, infinities, denormals,
  // zero and negative widths, for each of the three line width commands.
  const uint32_t widths[] = {0x7fa00001u, 0xffc12345u, 0x80000000u, 0x7f800000u,
                             0xff800000u, 0x00000001u, 0x00000000u, bitsOf(-3.5f)};
  for (uint32_t w : widths) {
    char name[64];
    std::snprintf(name, sizeof name, "line width 0x%08x stored bit for bit",
                  static_cast<unsigned>(w));
    // Each of the first three lines matches exactly one of the runs, and the fourth matches none
    // and must stay as it is. LS2LW gets w with its lowest bit flipped, so a width left over from
    // the C2LW run before it would show.
    c.push_back({name,
                 {line(3, 0, 0, 0), line(0, 0, 4, 0), line(0, 5, 0, 0), line(1, 1, 1, 0)},
                 {{"C2LW", {integer(3), bits(w)}},
                  {"LS2LW", {integer(4), bits(w ^ 1)}},
                  {"L2LW", {integer(5), bits(w)}}}});
  }
  return c;
}

TEST_P(AttributesTest, EachCommandChangesExactlyWhatTheModelSays) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    reload();
    const std::vector<EntityId> ids = addEntities(host(), c.drawing);
    std::vector<EntityFields> model = c.drawing;
    std::vector<EntityBytes> before;
    // Taken before any run, these bytes are the base of the final comparison.
    for (EntityId id : ids) before.push_back(host().recordBytes(id));

    for (const CommandRun& r : c.runs) {
      SCOPED_TRACE(r.command);
      // The model goes first because its count of matches gives the number of redraws expected
      // from the real run.
      const size_t changed = applyRun(r.command, r.answers, model);
      standin::RunReport report = run(r.command, r.answers);
      std::vector<standin::TraceCall> scans = calls(report, "DLScan");
      // Stops the test here on a mismatch, since the lines below index into the scan and its
      // arguments.
      ASSERT_EQ(scans.size(), 1u);
      ASSERT_EQ(scans[0].args.size(), 5u);
      EXPECT_EQ(scans[0].args[0], 0u);
      EXPECT_EQ(scans[0].args[2], 0x2000u);
      EXPECT_EQ(scans[0].args[3], 0u);
      EXPECT_EQ(scans[0].args[4], 0u);
      const size_t redraws = ruleOf(r.command).redrawn ? changed : 0;
      EXPECT_EQ(report.count("EUndraw"), redraws);
      EXPECT_EQ(report.count("EDraw"), redraws);
      // The counts are summed, so a total of zero means that none of the three calls was made.
      EXPECT_EQ(report.count("ClearSel") + report.count("MarkUndo") + report.count("DLClone"), 0u);
    }
    for (size_t i = 0; i < ids.size(); ++i) {
      EXPECT_EQ(host().fields(ids[i]), model[i]) << "entity " << i;
      // The expected record is the old bytes with only the modelled fields replaced, which catches
      // a change in any byte that the field comparison above does not cover.
      EXPECT_EQ(host().recordBytes(ids[i]), withFields(before[i], model[i])) << "entity " << i;
    }
    EXPECT_EQ(host().undoSteps(), 0u);
  }
}

// Without the scans' own calls in the trace (as orvel-host runs without
// --trace): each command changes the same, breaks no rule, and the trace
// keeps every other call.
TEST_P(AttributesTest, UntracedScanCallsChangeTheSameAndLeaveTheRestOfTheTrace) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    reload();
    host().options.traceScanCalls = false;
    const std::vector<EntityId> ids = addEntities(host(), c.drawing);
    std::vector<EntityFields> model = c.drawing;
    for (const CommandRun& r : c.runs) {
      SCOPED_TRACE(r.command);
      // The count is not needed here, as this test does not check redraws; only the model's update
      // matters.
      applyRun(r.command, r.answers, model);
      standin::RunReport report = run(r.command, r.answers);
      EXPECT_TRUE(report.ok()) << report.describe();
      EXPECT_EQ(report.count("DLScan"), 1u);
      EXPECT_EQ(report.opNames(1), std::vector<std::string>{});
      EXPECT_EQ(report.trace.back().op, "CmdEnd");
    }
    for (size_t i = 0; i < ids.size(); ++i)
      EXPECT_EQ(host().fields(ids[i]), model[i]) << "entity " << i;
  }
}

TEST_P(AttributesTest, AnEmptyDrawingScansOnceAndEnds) {
  // No entities are added, so whatever the answers are, nothing can match.
  for (const Rule& rule : kRules) {
    SCOPED_TRACE(rule.command);
    std::vector<Answer> answers = {ans::integer(1)};
    // The second answer must be of the kind the command asks for: a real for a line width, an
    // integer for the rest. MPOLY2L asks once only.
    if (rule.command != "MPOLY2L")
      answers.push_back(rule.written == Field::LineWidth ? ans::real(1.0f) : ans::integer(2));
    standin::RunReport report = run(rule.command, answers);
    EXPECT_EQ(report.count("DLScan"), 1u);
    EXPECT_EQ(report.opNames(1), std::vector<std::string>{});
    EXPECT_EQ(report.trace.back().op, "CmdEnd");
  }
}

}  // namespace
