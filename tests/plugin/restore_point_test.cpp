// A run put back: every command run with a line the host refuses after
// the run (one answer too many, one too few, one that does not suit), then
// the host restored to the point set before it. Everything a person or a
// module can see of the host must be as it was, byte for byte; the screen
// and the host's own bytes as the next run's checks find them; undo as
// before. Each command is run on a drawing where its answers change
// something, with the records staying and moving at every request.
#include <map>
#include <string>
#include <vector>

#include "support/drawing.h"
#include "support/plugin_test.h"

namespace {

using namespace orvel_test;

// What can be seen of the host, all of it.
struct Seen {
  standin::DrawingState drawing;  // records byte for byte, header, layer block
  std::map<std::string, std::string> variables;
  std::vector<EntityId> selection;
  size_t undoSteps;
  std::vector<std::string> messages;
  int32_t pickAperture;
  std::optional<int16_t> toolsCurColor;
  std::vector<LayerSpec> layers;
  bool operator==(const Seen&) const = default;
};

Seen seen(standin::Host& h) {
  return {h.snapshot(), h.variables(),     h.selection(),     h.undoSteps(),
          h.messages(), h.pickAperture(),  h.toolsCurColor(), h.layers()};
}

void expectSame(const Seen& is, const Seen& was) {
  ASSERT_EQ(is.drawing.entities.size(), was.drawing.entities.size());
  for (size_t i = 0; i < is.drawing.entities.size(); ++i)
    EXPECT_EQ(is.drawing.entities[i], was.drawing.entities[i]) << "entity " << i;
  EXPECT_EQ(is.drawing.header, was.drawing.header);
  EXPECT_EQ(is.drawing.layerBlock, was.drawing.layerBlock);
  EXPECT_EQ(is.variables, was.variables);
  EXPECT_EQ(is.selection, was.selection);
  EXPECT_EQ(is.undoSteps, was.undoSteps);
  EXPECT_EQ(is.messages, was.messages);
  EXPECT_EQ(is.pickAperture, was.pickAperture);
  EXPECT_EQ(is.toolsCurColor, was.toolsCurColor);
  EXPECT_EQ(is.layers, was.layers);
}

struct Line {
  std::string command;
  std::vector<Answer> answers;  // as the command takes them
};

class RestorePointTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    build();
  }
  // A drawing on which every line below changes something, with one undo
  // step already made, a variable set and a selection.
  void build() {
    EntityFields shaped = line(3, 300, 4, 1);
    EntityFields label = text(3);
    label.color = 3;
    label.fillStyle = 1;
    ids = addEntities(host(), {shaped, label, note(), mpoly(5), text(0, 0x3f000000), note()});
    host().setLayers({{"A", 300}, {"STANDARD", 1}, {"MERGE", 0}, {"C", 290}}, 301);
    host().setHeader(2, 300, 1.0f);
    host().setVariable("V", "old");
    host().setSelection({ids[4], ids[0]});
    beforeStep = host().snapshot().entities;
    run("DELNOTES");  // one undo step: the notes erased
  }
  std::vector<Line> lines() const {
    return {
        {"FS2FS", {ans::integer(1), ans::integer(2)}},
        {"FSN2FSN", {ans::integer(1), ans::integer(2)}},
        {"C2LW", {ans::integer(3), ans::real(2.5f)}},
        {"C2LS", {ans::integer(3), ans::integer(6)}},
        {"FS2L", {ans::integer(1), ans::integer(7)}},
        {"ADDLAYER", {ans::text("NEWLAYER")}},
        {"MPOLY2L", {ans::integer(8)}},
        {"LS2LW", {ans::integer(4), ans::real(2.5f)}},
        {"L2LW", {ans::integer(300), ans::real(2.5f)}},
        {"SETUNITS", {ans::real(2.0f)}},
        {"STRFACT", {ans::real(2.0f), ans::select({ids[1], ids[4]})}},
        {"GVD", {ans::text("V"), ans::integer(2), ans::real(3.5f)}},
        {"GDATE", {ans::text("D")}},
        {"SETPICKA", {ans::integer(7)}},
        {"GCOL", {ans::text("C"), ans::color(5, 9)}},
        {"GCOLE", {ans::text("E"), ans::pick(ids[0])}},
        {"FIXLAYER", {}},
        {"FONTARIAL", {}},
        {"DELNOTES", {}},
    };
  }
  std::vector<EntityId> ids;
  std::vector<std::pair<EntityId, EntityBytes>> beforeStep;
};
ORVEL_BOTH_TIMINGS(RestorePointTest);

// The ways a line is refused after its run, as the host reports them.
struct Refusal {
  const char* what;
  standin::Rule rule;
};
const Refusal kRefusals[] = {{"one answer too many", standin::Rule::AnswersLeftOver},
                             {"one answer too few", standin::Rule::TooFewAnswers},
                             {"the last answer unsuited", standin::Rule::AnswerUnsuited}};

std::vector<Answer> refusedAnswers(std::vector<Answer> answers, standin::Rule rule) {
  if (rule == standin::Rule::AnswersLeftOver) {
    answers.push_back(ans::integer(1));
  } else if (rule == standin::Rule::TooFewAnswers) {
    answers.pop_back();
  } else {
    bool colour = answers.back().kind == Answer::Kind::Color;
    answers.back() = colour ? ans::text("X") : ans::color(1);
  }
  return answers;
}

TEST_P(RestorePointTest, ARefusedRunIsPutBackExactly) {
  for (standin::RecordMoves moves :
       {standin::RecordMoves::Stay, standin::RecordMoves::AlsoAtRequests}) {
    for (const Refusal& refusal : kRefusals) {
      for (const Line& l : lines()) {
        if (l.answers.empty() && refusal.rule != standin::Rule::AnswersLeftOver) continue;
        SCOPED_TRACE(l.command + ", " + refusal.what +
                     (moves == standin::RecordMoves::Stay ? "" : ", records moving"));
        reload();
        host().options.recordMoves = moves;
        build();
        const Seen before = seen(host());
        host().setRestorePoint();
        standin::RunReport refused = host().run(l.command, refusedAnswers(l.answers, refusal.rule));
        ASSERT_FALSE(refused.ok());
        for (const standin::Violation& v : refused.violations)
          EXPECT_EQ(v.rule, refusal.rule) << v.detail;
        host().restore();
        expectSame(seen(host()), before);
        // The screen and the host's bytes as the next run's checks find
        // them (run() fails on a broken rule), undo's step as it was, and
        // the line as it runs then.
        run("SETPICKA", {ans::integer(1)});
        ASSERT_TRUE(host().undo());
        EXPECT_EQ(host().snapshot().entities, beforeStep);
        run(l.command, l.answers);
      }
    }
  }
}

// Undo after a restore takes back the steps made before the point, and
// those only; a second point after a restore starts afresh.
TEST_P(RestorePointTest, UndoAndLaterPointsStayWhole) {
  reload();
  ids = addEntities(host(), {text(3), note(), line(3, 300)});
  host().setLayers({{"A", 300}, {"STANDARD", 1}}, 301);
  const Seen atStart = seen(host());
  run("FONTARIAL");
  const Seen afterStep = seen(host());
  for (int round = 0; round < 2; ++round) {
    host().setRestorePoint();
    ASSERT_FALSE(host().run("DELNOTES", {ans::integer(1)}).ok());
    ASSERT_FALSE(host().run("ADDLAYER", {ans::text("B"), ans::integer(1)}).ok());
    host().restore();
    SCOPED_TRACE("round " + std::to_string(round));
    expectSame(seen(host()), afterStep);
  }
  // The table's own indexes, taken back with the appends: the name and
  // the number the refused runs added are free again.
  run("ADDLAYER", {ans::text("B")});
  EXPECT_EQ(host().layers().back(), (LayerSpec{"B", 301, 0}));
  EXPECT_EQ(host().layers().size(), 3u);
  ASSERT_TRUE(host().undo());
  std::vector<LayerSpec> layers = host().layers();
  layers.pop_back();  // ADDLAYER makes no undo step
  EXPECT_EQ(layers, atStart.layers);
  EXPECT_EQ(host().snapshot().entities, atStart.drawing.entities);
  EXPECT_FALSE(host().undo());
}

// A point dropped keeps what the runs changed.
TEST_P(RestorePointTest, ADroppedPointKeepsTheChange) {
  host().setRestorePoint();
  run("ADDLAYER", {ans::text("KEPT")});
  host().dropRestorePoint();
  EXPECT_EQ(host().layers().back().name, "KEPT");
}

}  // namespace
