// FONTARIAL, STRFACT and DELNOTES: their host-call order, which entities they
// handle, and that each run is one undo step that restores the drawing byte
// for byte.

#include <set>
#include <string>
#include <vector>

#include "support/drawing.h"
#include "support/plugin_test.h"
#include "support/requests.h"

namespace {

using namespace orvel_test;

class TextsTest : public PluginTest {
 protected:
  // Every record of the drawing as it stands now.
  std::vector<EntityBytes> records(const std::vector<EntityId>& ids) {
    std::vector<EntityBytes> r;
    for (EntityId id : ids) r.push_back(host().recordBytes(id));
    return r;
  }
  // Parallel to `ids`, so at[i] belongs to ids[i]. The 32-bit form matches the arguments in the
  // trace, which lets a test tell which entity a host call was made on.
  std::vector<uint32_t> addresses(const std::vector<EntityId>& ids) {
    std::vector<uint32_t> a;
    for (EntityId id : ids) a.push_back(addressOf(host().recordAddress(id)));
    return a;
  }
  // Undoing the run's one step gives back the drawing as it was before.
  void expectUndoRestores(const standin::DrawingState& before, size_t stepsBefore) {
    // The step count is checked before undo() runs. A failed ASSERT here leaves only this helper,
    // and the calling test carries on.
    EXPECT_EQ(host().undoSteps(), stepsBefore + 1);
    ASSERT_TRUE(host().undo());
    EXPECT_TRUE(host().snapshot() == before) << "undo did not restore the drawing byte for byte";
  }
};
ORVEL_BOTH_TIMINGS(TextsTest);

// Expects exactly one DLScan in the run. The two ASSERTs guard the indexing below them. The second
// argument need only be non-zero, while the other four must match exactly.
void expectScan(const standin::RunReport& report, uint32_t scanFlags) {
  std::vector<standin::TraceCall> scans = calls(report, "DLScan");
  ASSERT_EQ(scans.size(), 1u);
  ASSERT_EQ(scans[0].args.size(), 5u);
  EXPECT_EQ(scans[0].args[0], 0u);
  EXPECT_NE(scans[0].args[1], 0u);
  EXPECT_EQ(scans[0].args[2], scanFlags);
  EXPECT_EQ(scans[0].args[3], 0u);
  EXPECT_EQ(scans[0].args[4], 0u);
}

// The calls inside the scan, grouped by entity: each group starts with a
// call on a visited record (one of `visited`).
struct Handled {
  uint32_t visited;
  // `ops` and `args` run in parallel: args[i] is the first argument of the call named in ops[i].
  std::vector<std::string> ops;
  std::vector<uint32_t> args;
  // The result of the group's DLClone; stays 0 when the group has no such call.
  uint32_t clone = 0;
};
// Walks the depth 1 calls in order and opens a new group at each `first`, which must therefore be
// the call a handler begins with: DLSelect for FONTARIAL, EUndraw for STRFACT. For example
// DLSelect(A), DLClone(A) returning B, EUndraw(B), EDraw(B) becomes one group with visited A, args
// A, A, B, B and clone B.
std::vector<Handled> handledInScan(const standin::RunReport& report, const std::string& first) {
  std::vector<Handled> groups;
  for (const standin::TraceCall& c : report.trace) {
    if (c.depth != 1) continue;
    if (c.op == first) groups.push_back({c.args.at(0), {}, {}, 0});
    // Without an open group there is no back() to add to, so a stray early call is reported and
    // skipped.
    if (groups.empty()) {
      ADD_FAILURE() << c.op << " before " << first << " in the scan";
      continue;
    }
    // The opening call falls through to here as well, so ops[0] is `first` itself.
    groups.back().ops.push_back(c.op);
    groups.back().args.push_back(c.args.at(0));
    if (c.op == "DLClone") groups.back().clone = c.result;
  }
  return groups;
}

TEST_P(TextsTest, FontArialSelectsClonesAndRedrawsEveryTextAsOneUndoStep) {
  // Carries a colour and a stretch factor unlike the other texts, so a clone that lost either
  // would show in the byte comparison.
  EntityFields stretched = text(7, bitsOf(2.0f));
  stretched.color = 4;
  // The third entity already has font 0 and is still expected to be cloned and redrawn: FONTARIAL
  // does not skip texts that need no change.
  const std::vector<EntityFields> drawing = {text(3), line(1), text(0), note(), stretched, mpoly()};
  const std::vector<EntityId> ids = addEntities(host(), drawing);
  const std::vector<size_t> texts = {0, 2, 4};
  // Selects a line, which the command does not handle, so the final selection check fails if the
  // old selection survives.
  host().setSelection({ids[1]});
  const standin::DrawingState before = host().snapshot();
  const std::vector<EntityBytes> bytes = records(ids);
  const std::vector<uint32_t> at = addresses(ids);

  standin::RunReport report = run("FONTARIAL");
  EXPECT_EQ(report.opNames(0),
            (std::vector<std::string>{"ClearSel", "MarkUndo", "DLScan", "CmdEnd"}));
  expectScan(report, 0x2800);
  std::vector<Handled> handled = handledInScan(report, "DLSelect");
  ASSERT_EQ(handled.size(), texts.size());
  std::set<uint32_t> visited;
  for (const Handled& h : handled) {
    EXPECT_EQ(h.ops, (std::vector<std::string>{"DLSelect", "DLClone", "EUndraw", "EDraw"}));
    EXPECT_EQ(h.args[1], h.visited) << "the visited record is cloned";
    EXPECT_EQ(h.args[2], h.clone) << "the clone is undrawn";
    EXPECT_EQ(h.args[3], h.clone) << "the clone is drawn";
    visited.insert(h.visited);
  }
  // A set, so the scan order is left open. Together with the group count of three it also shows
  // that no text was visited twice.
  EXPECT_EQ(visited, (std::set<uint32_t>{at[0], at[2], at[4]}));

  for (size_t i = 0; i < ids.size(); ++i) {
    // The ids still name the entities after cloning, so one loop covers both kinds: texts must
    // differ in the font alone, the rest in nothing.
    EntityFields expected = drawing[i];
    if (expected.type == standin::xp::kEntText) expected.font = 0;
    EXPECT_EQ(host().recordBytes(ids[i]), withFields(bytes[i], expected)) << "entity " << i;
  }
  std::vector<EntityId> selection = host().selection();
  EXPECT_EQ(std::set<EntityId>(selection.begin(), selection.end()),
            (std::set<EntityId>{ids[0], ids[2], ids[4]}))
      << "the selection was emptied, then holds the texts";
  expectUndoRestores(before, 0);
}

TEST_P(TextsTest, StrfactClonesTheSelectedTextsWithAnotherFactor) {
  // At the first run the prompt shows 1: the variable it shows starts at 1.0.
  standin::RunReport first = run("STRFACT", {ans::cancel()});
  ASSERT_EQ(first.requests.size(), 1u);
  // The address of the plug-in's answer variable, kept to read it directly after later runs. It
  // holds only while this load lasts, so the test must not call reload() in between.
  const uint32_t factor = decode(first.requests[0]).dest;
  EXPECT_EQ(readAt<uint32_t>(factor), bitsOf(1.0f));

  // Only indexes 0 and 5 should change to factor 2.0. Index 1 has that factor already, 2 and 3 are
  // selected but are not texts, and 4 is a text left out of the selection.
  const std::vector<EntityFields> drawing = {
      text(3, bitsOf(1.0f)), text(3, bitsOf(2.0f)), note(), line(2),
      text(3, bitsOf(1.0f)), text(5, bitsOf(0.5f))};
  const std::vector<EntityId> ids = addEntities(host(), drawing);
  const standin::DrawingState before = host().snapshot();
  const std::vector<EntityBytes> bytes = records(ids);
  const std::vector<uint32_t> at = addresses(ids);

  // The fourth text is not selected: the scan visits the selection only.
  standin::RunReport report =
      run("STRFACT", {ans::real(2.0f), ans::select({ids[0], ids[1], ids[2], ids[3], ids[5]})});
  EXPECT_EQ(opsAfterLast(report, "ReqData"),
            (std::vector<std::string>{"MarkUndo", "DLScan", "CmdEnd"}));
  expectScan(report, 0x11000);
  EXPECT_EQ(report.count("ClearSel"), 0u);
  // STRFACT undraws the visited record before cloning it, whereas FONTARIAL clones first and
  // undraws the clone, so the groups open with a different call here.
  std::vector<Handled> handled = handledInScan(report, "EUndraw");
  ASSERT_EQ(handled.size(), 2u);
  std::set<uint32_t> visited;
  for (const Handled& h : handled) {
    EXPECT_EQ(h.ops, (std::vector<std::string>{"EUndraw", "DLClone", "EDraw"}));
    EXPECT_EQ(h.args[1], h.visited) << "the visited record is undrawn, then cloned";
    EXPECT_EQ(h.args[2], h.clone) << "the clone is drawn";
    visited.insert(h.visited);
  }
  EXPECT_EQ(visited, (std::set<uint32_t>{at[0], at[5]}));
  for (size_t i = 0; i < ids.size(); ++i) {
    EntityFields expected = drawing[i];
    if (i == 0 || i == 5) expected.stretchBits = bitsOf(2.0f);
    EXPECT_EQ(host().recordBytes(ids[i]), withFields(bytes[i], expected)) << "entity " << i;
  }
  // Expecting one step in total also shows that the cancelled run at the start added none.
  expectUndoRestores(before, 0);

  // Later runs show the last factor answered, a cancelled run keeps it.
  standin::RunReport later = run("STRFACT", {ans::real(3.0f), ans::cancel()});
  // The factor is answered and the selection then cancelled: the variable already holds 3.0, yet
  // no undo step is opened.
  EXPECT_EQ(later.count("MarkUndo"), 0u);
  EXPECT_EQ(readAt<uint32_t>(factor), bitsOf(3.0f));
  standin::RunReport shown = run("STRFACT", {ans::cancel()});
  EXPECT_EQ(shown.requests.at(0).shown, "Stretch factor [3]:");
  EXPECT_EQ(readAt<uint32_t>(factor), bitsOf(3.0f));
}

// A text is cloned only if its factor differs from the answer as a float, and the answer's bits
// are then stored unchanged. So 0x80000000 against 0x00000000 compares equal and the record keeps
// its old zero, while 0x7fc12345 against itself is unequal and gets a clone. The answer 0x7fa00001
// is a signalling NaN; a floating-point load that quiets it would store 0x7fe00001 instead.
TEST_P(TextsTest, StrfactComparesAsFloatsAndStoresBitForBit) {
  struct Row {
    std::string name;
    uint32_t stretch;
    uint32_t answer;
    bool cloned;
  };
  const std::vector<Row> rows = {
      {"the same factor is left alone", bitsOf(2.0f), bitsOf(2.0f), false},
      {"-0 equals 0", 0x00000000u, 0x80000000u, false},
      {"NaN equals nothing, its payload is stored", 0x7fc00000u, 0x7fa00001u, true},
      {"the same NaN is still not equal", 0x7fc12345u, 0x7fc12345u, true},
      {"infinity", bitsOf(1.0f), 0xff800000u, true},
      {"zero and below are stored", bitsOf(1.0f), bitsOf(-2.0f), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh host for each row, so the undo count at the end is 1 every time and no factor
    // carries over.
    reload();
    const EntityId t = host().addEntity(text(3, row.stretch));
    const EntityBytes bytes = host().recordBytes(t);
    // The answer is passed as raw bits, so NaN payloads and the sign of zero reach the plug-in as
    // the row states them.
    standin::RunReport report = run("STRFACT", {ans::bits(row.answer), ans::select({t})});
    EXPECT_EQ(report.count("MarkUndo"), 1u) << "an undo step even when nothing changes";
    EXPECT_EQ(report.count("DLClone"), row.cloned ? 1u : 0u);
    EntityFields expected = text(3, row.cloned ? row.answer : row.stretch);
    EXPECT_EQ(host().recordBytes(t), withFields(bytes, expected));
    EXPECT_EQ(host().undoSteps(), 1u);
  }
}

TEST_P(TextsTest, DelnotesErasesEveryNoteAndNothingElseAsOneUndoStep) {
  EntityFields odd = line(9);
  const std::vector<EntityFields> drawing = {note(), text(3), note(), line(1), mpoly(), note()};
  std::vector<EntityId> ids = addEntities(host(), drawing);
  // Line records with only the type byte replaced, on both sides of the signed byte limit (0x7f
  // and 0x80) and at 0xff. They take indexes 6 to 10 in `ids` and must all survive.
  for (uint8_t type : {0x01, 0x7f, 0x80, 0x82, 0xff}) {
    odd.type = type;
    ids.push_back(host().addEntity(odd));
  }
  const standin::DrawingState before = host().snapshot();
  const std::vector<EntityBytes> bytes = records(ids);
  const std::vector<uint32_t> at = addresses(ids);

  standin::RunReport report = run("DELNOTES");
  EXPECT_EQ(report.opNames(0),
            (std::vector<std::string>{"ClearSel", "MarkUndo", "DLScan", "CmdEnd"}));
  expectScan(report, 0);
  // Three erases and nothing else: the handler makes no host call for entities it passes over, and
  // no separate undraw for the notes.
  EXPECT_EQ(report.opNames(1), (std::vector<std::string>{"DLErase", "DLErase", "DLErase"}));
  std::set<uint32_t> erased;
  for (const standin::TraceCall& c : calls(report, "DLErase")) erased.insert(c.args.at(0));
  EXPECT_EQ(erased, (std::set<uint32_t>{at[0], at[2], at[5]}));

  std::vector<EntityId> kept;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i == 0 || i == 2 || i == 5) {
      EXPECT_FALSE(host().isLive(ids[i])) << "entity " << i;
      continue;
    }
    kept.push_back(ids[i]);
    EXPECT_EQ(host().recordBytes(ids[i]), bytes[i]) << "entity " << i;
  }
  // Compared as a list, so the survivors must also keep the order in which they were added.
  EXPECT_EQ(host().liveEntities(), kept);
  expectUndoRestores(before, 0);
}

// With the records moved before every run (as check moves them), each
// run finds every record, and every record its undo steps keep, at new
// places with the same bytes; undone later, the steps still give back the
// drawing byte for byte.
TEST_P(TextsTest, UndoRestoresAcrossRunsThatMoveTheRecords) {
  host().options.recordMoves = standin::RecordMoves::BetweenRuns;
  std::vector<EntityId> ids = addEntities(host(), {text(3), note(), text(5), line(1), note()});
  const standin::DrawingState before = host().snapshot();
  const std::vector<uint32_t> at = addresses(ids);
  run("FONTARIAL");
  // Taken between the runs as the target for undoing DELNOTES, whose step lies in the middle of
  // the three.
  const standin::DrawingState afterFont = host().snapshot();
  run("DELNOTES");
  // Indexes 1 and 4 are the notes DELNOTES has erased, so only the two texts and the line are
  // asked for an address.
  for (size_t i : {size_t{0}, size_t{2}, size_t{3}})
    EXPECT_NE(addressOf(host().recordAddress(ids[i])), at[i]) << "entity " << i << " never moved";
  run("FONTARIAL");  // a third run: the first steps' records move twice
  ASSERT_EQ(host().undoSteps(), 3u);
  // The first undo takes back the second FONTARIAL and the next one DELNOTES, which leads to the
  // state after the first FONTARIAL.
  ASSERT_TRUE(host().undo());
  ASSERT_TRUE(host().undo());
  EXPECT_TRUE(host().snapshot() == afterFont) << "undo did not restore DELNOTES's drawing";
  ASSERT_TRUE(host().undo());
  EXPECT_TRUE(host().snapshot() == before) << "undo did not restore the drawing byte for byte";
}

// MarkUndo comes before the scan, so the step is opened before the command can know whether
// anything matches. The drawing must still equal its snapshot, taken anew for each command because
// both run on the same host.
TEST_P(TextsTest, NothingToHandleStillMakesTheUndoStepAndEnds) {
  addEntities(host(), {line(1), mpoly()});
  for (const char* command : {"FONTARIAL", "DELNOTES"}) {
    SCOPED_TRACE(command);
    const standin::DrawingState before = host().snapshot();
    standin::RunReport report = run(command);
    EXPECT_EQ(report.opNames(0),
              (std::vector<std::string>{"ClearSel", "MarkUndo", "DLScan", "CmdEnd"}));
    EXPECT_EQ(report.opNames(1), std::vector<std::string>{});
    EXPECT_TRUE(host().snapshot() == before);
  }
}

// A clone the host cannot make leaves that entity as it was, on screen too;
// the scan goes on with the next one.
TEST_P(TextsTest, AFailedCloneLeavesThatEntityAloneAndTheScanGoesOn) {
  for (const std::string command : {"FONTARIAL", "STRFACT"}) {
    SCOPED_TRACE(command);
    // Gives the second command unchanged texts and a host without the first one's options, so
    // cloneFails has to be set again after it.
    reload();
    const std::vector<EntityId> ids = addEntities(host(), {text(3), text(4), text(5)});
    const std::vector<EntityBytes> bytes = records(ids);
    host().options.cloneFails = {ids[1]};
    std::vector<Answer> answers;
    // STRFACT asks for a factor and a selection, FONTARIAL for nothing. The texts start at factor
    // 1.0, so 2.0 makes each of them need a clone.
    if (command == "STRFACT") answers = {ans::real(2.0f), ans::select(ids)};
    run(command, answers);
    EXPECT_EQ(host().recordBytes(ids[1]), bytes[1]);
    // The entities on either side of the failed one. Index 2 is the one that shows the scan went
    // on; its text was built with font 3 + 2 = 5.
    for (size_t i : {0u, 2u}) {
      EntityFields expected = text(static_cast<uint16_t>(3 + i));
      if (command == "FONTARIAL")
        expected.font = 0;
      else
        expected.stretchBits = bitsOf(2.0f);
      EXPECT_EQ(host().recordBytes(ids[i]), withFields(bytes[i], expected)) << "entity " << i;
    }
  }
}

}  // namespace
