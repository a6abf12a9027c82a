// The replay shrinker against breaks whose needs are known exactly: what is
// left is what the break needs, and nothing the break needs is cut.
#include "standin/validator/replay_shrink.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "standin/validator/check_drawing.h"
#include "standin/validator/check_worlds.h"
#include "standin/validator/replay_pair.h"

namespace standin::cli {
namespace {

bool hasEntity(const ReplayPair& p, standin::EntityId id) {
  return std::any_of(p.drawing.entities.begin(), p.drawing.entities.end(),
                     [&](const auto& e) { return e.first == id; });
}

bool hasLayer(const ReplayPair& p, const std::string& name) {
  return std::any_of(p.drawing.layers.begin(), p.drawing.layers.end(),
                     [&](const standin::LayerSpec& l) { return l.name == name; });
}

// The first line at or after `from` that holds `piece`.
size_t lineWith(const ReplayPair& p, const std::string& piece, size_t from = 0) {
  // The added blank lets a piece that ends in a blank match a line's last word: "CMD 5 " is found
  // in the shrunk line "CMD 5", while "CMD 1 " is still not found in "CMD 10".
  for (size_t i = from; i < p.script.size(); ++i)
    if ((p.script[i] + " ").find(piece) != std::string::npos) return i;
  // The script's size stands for not found, so callers compare the result with it before they
  // trust the index.
  return p.script.size();
}

ReplayPair generated() {
  // The first two shrink cases need entity 17, layer DOORS and variable VAR in this drawing;
  // another seed must still give them.
  ReplayPair p{generatedDrawing(7), {"clock 2005-03-06 22:30"}};
  for (int k = 0; k < 12; ++k) {
    // Each run carries four answers, and its number k appears both first and last, so a case can
    // name a single run: "CMD 5 " occurs only where k is 5.
    p.script.push_back("CMD " + std::to_string(k) + " select 3,4 \"a b\" pick " +
                       std::to_string(k));
    // An undo follows runs 0, 3, 6 and 9, which makes 17 lines with the clock line.
    if (k % 3 == 0) p.script.push_back("undo");
  }
  return p;
}

TEST(ReplayShrink, KeepsExactlyWhatTheBreakNeeds) {
  struct Case {
    const char* what;
    std::function<bool(const ReplayPair&)> breaks;
    // How many of each must be left in the drawing once shrinking is done.
    size_t entities, layers, variables, selected;
    std::vector<std::string> script;
  };
  const std::vector<Case> cases = {
      {"one entity and one run's answer",
       [](const ReplayPair& p) {
         // The clock line is not asked for here, yet the expected script keeps it.
         return hasEntity(p, 17) && lineWith(p, "CMD 5 ") < p.script.size();
       },
       1,
       0,
       0,
       0,
       {"clock 2005-03-06 22:30", "CMD 5"}},
      {"a layer, a variable and two runs in order",
       [](const ReplayPair& p) {
         // The search for undo starts one line after the text, so an undo ahead of it does not
         // count and the order of the two has to survive.
         size_t text = lineWith(p, "\"a b\"");
         return hasLayer(p, "DOORS") && p.drawing.variables.count("VAR") == 1 &&
                text < p.script.size() && lineWith(p, "undo", text + 1) < p.script.size();
       },
       0,
       1,
       1,
       0,
       {"clock 2005-03-06 22:30", "CMD \"a b\"", "undo"}},
      {"a selected entity, with its selection",
       [](const ReplayPair& p) {
         return std::count(p.drawing.selection.begin(), p.drawing.selection.end(), 9) == 1 &&
                lineWith(p, "select 3,4 ") == lineWith(p, "pick 11 ") &&
                lineWith(p, "pick 11 ") < p.script.size();
       },
       1,
       0,
       0,
       1,
       {"clock 2005-03-06 22:30", "CMD select 3,4 pick 11"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShrinkResult r = shrinkReplay(generated(), "CMD", c.breaks, 1000);
    ASSERT_TRUE(r.reproduces);
    // The counts below cannot tell which entity or layer was kept, so the predicate is asked again
    // about the shrunk pair.
    EXPECT_TRUE(c.breaks(r.pair));
    EXPECT_EQ(r.pair.drawing.entities.size(), c.entities);
    EXPECT_EQ(r.pair.drawing.layers.size(), c.layers);
    EXPECT_EQ(r.pair.drawing.variables.size(), c.variables);
    EXPECT_EQ(r.pair.drawing.selection.size(), c.selected);
    EXPECT_EQ(r.pair.script, c.script);
  }
}

TEST(ReplayShrink, CountsTheCommandsRunsAndAnswers) {
  RunsAndAnswers n = countRuns(generated(), "CMD");
  EXPECT_EQ(n.runs, 12u);
  // The clock and undo lines add nothing: 12 runs of 4 answers give 48.
  EXPECT_EQ(n.answers, 12u * 4);  // a number, a selection, a text, a pick
  // The command's name holds a blank and is matched with its quotes; "select none" and "cancel"
  // are one answer each.
  ReplayPair quoted{{}, {"clock 2005-03-06 22:30", "\"my cmd\" select none cancel", "undo"}};
  EXPECT_EQ(countRuns(quoted, "\"my cmd\"").answers, 2u);
  EXPECT_EQ(countRuns(quoted, "CMD").runs, 0u);
}

TEST(ReplayShrink, APairThatDoesNotBreakIsLeftWhole) {
  ReplayPair start = generated();
  ShrinkResult r = shrinkReplay(
      start, "CMD", [](const ReplayPair&) { return false; }, 1000);
  EXPECT_FALSE(r.reproduces);
  EXPECT_EQ(r.pair.script, start.script);
  EXPECT_EQ(r.pair.drawing, start.drawing);
}

TEST(ReplayShrink, StopsAtItsTrialBudget) {
  int trials = 0;
  ShrinkResult r = shrinkReplay(
      generated(), "CMD",
      [&](const ReplayPair&) {
        ++trials;
        return true;
      },
      5);
  // The predicate's own count must agree with the reported one, and a spent budget still leaves
  // the break reported as reproduced.
  EXPECT_EQ(trials, 5);
  EXPECT_EQ(r.trials, 5);
  EXPECT_TRUE(r.reproduces);
}

}  // namespace
}  // namespace standin::cli

namespace standin::cli {
namespace {

// Every world, written as a replay's drawing file, reads back as the very
// drawing the runs met: NaN payloads, -0.0, the longest names and the
// edges of every field survive, so a replay on it is the run again.
TEST(CheckWorlds, EachReadsBackAsWritten) {
  for (uint64_t seed : {1u, 2u, 77u}) {
    for (const World& w : checkWorlds(seed, nullptr)) {
      const std::string text = drawingText(w.drawing);  // through a host of its own
      standin::Host read;
      std::string error;
      ASSERT_TRUE(readDrawingText(text, w.name + ".json", read, &error))
          << w.name << ": " << error;
      EXPECT_TRUE(captureDrawing(read) == w.drawing) << "world " << w.name << ", seed " << seed;
    }
  }
}

// A command's runs go to every world in order, each run to one world.
TEST(CheckWorlds, ShareRunsGivesEveryWorldItsRuns) {
  const std::vector<World> worlds = checkWorlds(5, nullptr);
  for (int runs : {1, 3, 8, 12, 40, 41, 1000}) {
    int next = 0;
    for (const WorldRuns& span : shareRuns(worlds, runs)) {
      EXPECT_EQ(span.first, next) << runs;
      EXPECT_GE(span.runs, 1) << runs;
      if (runs >= 40) {
        EXPECT_EQ(span.runs == kHeavyRuns, worlds[span.world].heavy) << runs;
      }
      next += span.runs;
    }
    EXPECT_EQ(next, runs);
    if (runs >= 40) {
      EXPECT_EQ(shareRuns(worlds, runs).size(), worlds.size()) << runs;
    }
  }
}

}  // namespace
}  // namespace standin::cli
