// Each scan command, run through the lean host on the plug-in, beside its
// floor (floors.h) on the same records.
//
// Every timed iteration does the same work:
//   - commands that leave their key in place, or move it and can move it
//     back, alternate two answers (FS2FS: 3 -> 1000, then 1000 -> 3; C2LW:
//     one width, then another), so no reset is needed;
//   - the undoable commands (FONTARIAL, STRFACT, DELNOTES) are undone after
//     each run, and FIXLAYER gets its table back (which makes it move every
//     entity again, see drawing_mix.h). These are timed by hand: the clock
//     covers the command's run alone, never the reset.
// Before its first timing on a drawing, each command is run once beside one
// run of its floor, and the two drawings must come out the same.

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "drawing_mix.h"
#include "floors.h"
#include "host/fields.h"
#include "stage.h"
#include "suites.h"

namespace bench {

namespace {

using standin::Answer;
using Answers = std::vector<Answer>;

enum class Reset { None, Undo, LayerTable };

struct FloorContext {
  floors::UndoLog log;
  floors::LayerMoves moves;
};

struct CommandCase {
  const char* command;
  Reset reset;
  Answers (*answers)(int parity, const Stage& stage);
  void (*floor)(floors::Records& records, int parity, FloorContext& context);
};

Answers fillStyleSwap(int parity, const Stage&) {
  int32_t a = key::kFillStyle, b = key::kSpareFillStyle;
  return parity == 0 ? Answers{Answer::integerValue(a), Answer::integerValue(b)}
                     : Answers{Answer::integerValue(b), Answer::integerValue(a)};
}
// The widths alternated, kept in memory like the plug-in's answer.
const float kWidths[2] = {0.13f, 0.18f};
float widthFor(int parity) { return kWidths[parity]; }
int32_t layerFor(int parity) { return parity == 0 ? 300 : 301; }

const CommandCase kCases[] = {
    {"FS2FS", Reset::None, fillStyleSwap,
     [](floors::Records& r, int p, FloorContext&) {
       p == 0 ? floors::fillStyleToFillStyle(r, key::kFillStyle, key::kSpareFillStyle)
              : floors::fillStyleToFillStyle(r, key::kSpareFillStyle, key::kFillStyle);
     }},
    {"FSN2FSN", Reset::None, fillStyleSwap,
     [](floors::Records& r, int p, FloorContext&) {
       p == 0 ? floors::fillStyleToFillStyle(r, key::kFillStyle, key::kSpareFillStyle)
              : floors::fillStyleToFillStyle(r, key::kSpareFillStyle, key::kFillStyle);
     }},
    {"C2LW", Reset::None,
     [](int p, const Stage&) {
       return Answers{Answer::integerValue(key::kColor), Answer::real(widthFor(p))};
     },
     [](floors::Records& r, int p, FloorContext&) {
       floors::colorToLineWidth(r, key::kColor, &kWidths[p]);
     }},
    {"C2LS", Reset::None,
     [](int p, const Stage&) {
       return Answers{Answer::integerValue(key::kColor), Answer::integerValue(20 + p)};
     },
     [](floors::Records& r, int p, FloorContext&) {
       floors::colorToLineStyle(r, key::kColor, 20 + p);
     }},
    {"FS2L", Reset::None,
     [](int p, const Stage&) {
       return Answers{Answer::integerValue(key::kFillStyle), Answer::integerValue(layerFor(p))};
     },
     [](floors::Records& r, int p, FloorContext&) {
       floors::fillStyleToLayer(r, key::kFillStyle, layerFor(p));
     }},
    {"MPOLY2L", Reset::None,
     [](int p, const Stage&) { return Answers{Answer::integerValue(layerFor(p))}; },
     [](floors::Records& r, int p, FloorContext&) { floors::mpolyToLayer(r, layerFor(p)); }},
    {"LS2LW", Reset::None,
     [](int p, const Stage&) {
       return Answers{Answer::integerValue(key::kLineStyle), Answer::real(widthFor(p))};
     },
     [](floors::Records& r, int p, FloorContext&) {
       floors::lineStyleToLineWidth(r, key::kLineStyle, &kWidths[p]);
     }},
    {"L2LW", Reset::None,
     [](int p, const Stage&) {
       return Answers{Answer::integerValue(key::kLayer), Answer::real(widthFor(p))};
     },
     [](floors::Records& r, int p, FloorContext&) {
       floors::layerToLineWidth(r, key::kLayer, &kWidths[p]);
     }},
    {"FIXLAYER", Reset::LayerTable, [](int, const Stage&) { return Answers{}; },
     [](floors::Records& r, int, FloorContext& c) { floors::moveLayers(r, c.moves); }},
    {"FONTARIAL", Reset::Undo, [](int, const Stage&) { return Answers{}; },
     [](floors::Records& r, int, FloorContext& c) { floors::textsToFontZero(r, c.log); }},
    {"STRFACT", Reset::Undo,
     [](int, const Stage& s) {
       return Answers{Answer::real(key::kStretch), Answer::select(s.ids)};
     },
     [](floors::Records& r, int, FloorContext& c) {
       floors::textsToStretch(r, &key::kStretch, c.log);
     }},
    {"DELNOTES", Reset::Undo, [](int, const Stage&) { return Answers{}; },
     [](floors::Records& r, int, FloorContext& c) { floors::eraseNotes(r, c.log); }},
};

FloorContext contextFor(const Stage& stage) {
  FloorContext c;
  c.log.before.reserve(stage.pristine.size());
  c.log.selected.reserve(stage.pristine.size());
  c.moves = floors::layerMovesFor(stage.layers);
  return c;
}

standin::EntityFields fieldsOf(const standin::EntityBytes& rec) {
  const void* e = rec.data();
  standin::EntityFields f;
  f.type = static_cast<uint8_t>(widen(e, ent::type));
  f.color = static_cast<uint8_t>(widen(e, ent::color));
  f.layer = static_cast<int16_t>(widen(e, ent::layer));
  f.lineStyle = static_cast<int16_t>(widen(e, ent::lineStyle));
  f.fillStyle = static_cast<int16_t>(widen(e, ent::fillStyle));
  f.lineWidthBits = floatBits(e, ent::lineWidth);
  f.font = static_cast<uint16_t>(widen(e, ent::font));
  f.stretchBits = floatBits(e, ent::stretch);
  return f;
}

// One run of the command and one of its floor, from the drawing as built,
// must leave the same entities with the same fields.
std::string differenceFromFloor(Stage& stage, const CommandCase& c) {
  stage.restore();
  standin::RunReport report = stage.host->run(c.command, c.answers(0, stage));
  FloorContext context = contextFor(stage);
  c.floor(stage.floor, 0, context);
  std::vector<standin::EntityId> live = stage.host->liveEntities();
  std::string difference;
  if (live.size() != stage.floor.size()) {
    difference = std::to_string(live.size()) + " entities left, the floor left " +
                 std::to_string(stage.floor.size());
  } else {
    for (size_t i = 0; i < live.size() && difference.empty(); ++i) {
      if (!(stage.host->fields(live[i]) == fieldsOf(stage.floor[i])))
        difference = "entity " + std::to_string(live[i]) + " differs from the floor's";
    }
  }
  if (c.reset == Reset::Undo) stage.host->undo();
  stage.restore();
  return difference;
}

void setCounters(benchmark::State& state, size_t visited) {
  state.counters["entities"] = static_cast<double>(visited);
  // Nanoseconds per visited entity: visited*1e-9 per iteration, inverted rate.
  state.counters["ns_per_entity"] = benchmark::Counter(
      static_cast<double>(visited) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

double secondsOf(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void runCommand(benchmark::State& state, const CommandCase& c, const DrawingKind& kind) {
  Stage& stage = stageFor(kind);
  if (stage.checked.insert(c.command).second) {
    std::string difference = differenceFromFloor(stage, c);
    if (!difference.empty()) {
      stage.checked.erase(c.command);
      state.SkipWithError(
          (std::string(c.command) + " and its floor disagree: " + difference).c_str());
      return;
    }
  }
  const Answers answers[2] = {c.answers(0, stage), c.answers(1, stage)};
  standin::Host& host = *stage.host;
  if (c.reset == Reset::None) {
    int parity = 0;
    for (auto _ : state) {
      host.run(c.command, answers[parity]);
      parity ^= 1;
    }
  } else {
    for (auto _ : state) {
      auto start = std::chrono::steady_clock::now();
      host.run(c.command, answers[0]);
      state.SetIterationTime(secondsOf(std::chrono::steady_clock::now() - start));
      if (c.reset == Reset::Undo)
        host.undo();
      else
        host.setLayers(stage.layers);
    }
  }
  stage.restore();
  setCounters(state, kind.entities);
}

void runFloor(benchmark::State& state, const CommandCase& c, const DrawingKind& kind) {
  Stage& stage = stageFor(kind);
  FloorContext context = contextFor(stage);
  if (c.reset == Reset::None) {
    int parity = 0;
    for (auto _ : state) {
      c.floor(stage.floor, parity, context);
      benchmark::ClobberMemory();
      parity ^= 1;
    }
  } else {
    // Timed by hand like the command. FIXLAYER's floor needs no reset: its
    // moves, made again, put every entity back.
    for (auto _ : state) {
      auto start = std::chrono::steady_clock::now();
      c.floor(stage.floor, 0, context);
      benchmark::ClobberMemory();
      state.SetIterationTime(secondsOf(std::chrono::steady_clock::now() - start));
      if (c.reset == Reset::Undo) stage.floor.assign(stage.pristine.begin(), stage.pristine.end());
    }
  }
  stage.restore();
  setCounters(state, kind.entities);
}

const CommandCase& caseOf(const std::string& command) {
  for (const CommandCase& c : kCases) {
    if (command == c.command) return c;
  }
  throw std::invalid_argument("no benchmark case for " + command);
}

}  // namespace

benchmark::internal::Benchmark* registerCommandOn(const std::string& name,
                                                  const std::string& command, bool floor,
                                                  const DrawingKind& kind) {
  const CommandCase& c = caseOf(command);
  benchmark::internal::Benchmark* b =
      floor ? benchmark::RegisterBenchmark(
                  name.c_str(), [&c, kind](benchmark::State& s) { runFloor(s, c, kind); })
            : benchmark::RegisterBenchmark(
                  name.c_str(), [&c, kind](benchmark::State& s) { runCommand(s, c, kind); });
  b->Unit(benchmark::kMicrosecond);
  if (c.reset == Reset::None)
    b->UseRealTime();
  else
    b->UseManualTime();
  return b;
}

void registerCommandBenchmarks(const std::vector<size_t>& sizes) {
  for (size_t n : sizes) {
    DrawingKind kind{n, kCommandDrawingLayers, true};
    for (const CommandCase& c : kCases) {
      std::string suffix = std::string(c.command) + "/" + std::to_string(n);
      registerCommandOn("scan/" + suffix, c.command, false, kind);
      registerCommandOn("floor/" + suffix, c.command, true, kind);
    }
  }
}

}  // namespace bench
