/*
 * Holds the table of benchmark cases and the runner that plays one of them on a stage. Each case
 * states the same change three ways: as answers fed to the command through the host, as a plain
 * loop over the floor's records, and as keys for a hand-written limit. CaseRunner prepares these
 * at construction, so that run() does little but dispatch, and reset() readies the stage for the
 * next run. The limits module's keys and maps, and the host's scanInstead option, are shared by
 * all runners, so each run sets what it depends on.
 */
#include "cases.h"

#include <cstring>
#include <stdexcept>

#include "drawing_mix.h"
#include "hostapi/fields.h"
#include "limits_module.h"

namespace bench {

namespace {

using standin::Answer;
using Answers = std::vector<Answer>;

// Parity 0 turns fill style 3 into 1000 and parity 1 turns 1000 back into 3. On a fresh drawing
// parity 0 must come first, since no generated entity has 1000.
Answers fillStyleSwap(int parity, const Stage&) {
  int32_t a = key::kFillStyle, b = key::kSpareFillStyle;
  return parity == 0 ? Answers{Answer::integerValue(a), Answer::integerValue(b)}
                     : Answers{Answer::integerValue(b), Answer::integerValue(a)};
}
void fillStyleSwapFloor(floors::Records& r, int p, FloorContext&) {
  p == 0 ? floors::fillStyleToFillStyle(r, key::kFillStyle, key::kSpareFillStyle)
         : floors::fillStyleToFillStyle(r, key::kSpareFillStyle, key::kFillStyle);
}
void fillStyleSwapKeys(int p, LimitKeys& k) {
  k.key = p == 0 ? key::kFillStyle : key::kSpareFillStyle;
  k.value = p == 0 ? key::kSpareFillStyle : key::kFillStyle;
}

// The widths alternated, kept in memory like the plug-in's answer.
const float kWidths[2] = {0.13f, 0.18f};
// Two numbers, so that each run stores a layer other than the one the previous run left.
int32_t layerFor(int parity) { return parity == 0 ? 300 : 301; }

// Apart from the fill style swaps, the cases with Reset::None match on one field and write
// another, so the same entities match on every run and only the stored value alternates. A
// limitKeys function sets just the members its limit reads.
const std::vector<CommandCase> kCases = {
    {"FS2FS", Reset::None, fillStyleSwap, fillStyleSwapFloor, fillStyleSwapKeys},
    {"FSN2FSN", Reset::None, fillStyleSwap, fillStyleSwapFloor, fillStyleSwapKeys},
    {"C2LW", Reset::None,
     [](int p, const Stage&) {
       return Answers{Answer::integerValue(key::kColor), Answer::real(kWidths[p])};
     },
     [](floors::Records& r, int p, FloorContext&) {
       floors::colorToLineWidth(r, key::kColor, &kWidths[p]);
     },
     [](int p, LimitKeys& k) {
       k.key = key::kColor;
       k.real = kWidths[p];
     }},
    {"C2LS", Reset::None,
     [](int p, const Stage&) {
       return Answers{Answer::integerValue(key::kColor), Answer::integerValue(20 + p)};
     },
     [](floors::Records& r, int p, FloorContext&) {
       floors::colorToLineStyle(r, key::kColor, 20 + p);
     },
     [](int p, LimitKeys& k) {
       k.key = key::kColor;
       k.value = 20 + p;
     }},
    {"FS2L", Reset::None,
     [](int p, const Stage&) {
       return Answers{Answer::integerValue(key::kFillStyle), Answer::integerValue(layerFor(p))};
     },
     [](floors::Records& r, int p, FloorContext&) {
       floors::fillStyleToLayer(r, key::kFillStyle, layerFor(p));
     },
     [](int p, LimitKeys& k) {
       k.key = key::kFillStyle;
       k.value = layerFor(p);
     }},
    {"MPOLY2L", Reset::None,
     [](int p, const Stage&) { return Answers{Answer::integerValue(layerFor(p))}; },
     [](floors::Records& r, int p, FloorContext&) { floors::mpolyToLayer(r, layerFor(p)); },
     [](int p, LimitKeys& k) { k.value = layerFor(p); }},
    {"LS2LW", Reset::None,
     [](int p, const Stage&) {
       return Answers{Answer::integerValue(key::kLineStyle), Answer::real(kWidths[p])};
     },
     [](floors::Records& r, int p, FloorContext&) {
       floors::lineStyleToLineWidth(r, key::kLineStyle, &kWidths[p]);
     },
     [](int p, LimitKeys& k) {
       k.key = key::kLineStyle;
       k.real = kWidths[p];
     }},
    {"L2LW", Reset::None,
     [](int p, const Stage&) {
       return Answers{Answer::integerValue(key::kLayer), Answer::real(kWidths[p])};
     },
     [](floors::Records& r, int p, FloorContext&) {
       floors::layerToLineWidth(r, key::kLayer, &kWidths[p]);
     },
     [](int p, LimitKeys& k) {
       k.key = key::kLayer;
       k.real = kWidths[p];
     }},
    {"FIXLAYER", Reset::LayerTable, [](int, const Stage&) { return Answers{}; },
     [](floors::Records& r, int, FloorContext& c) { floors::moveLayers(r, c.moves); },
     [](int, LimitKeys&) {}},
    {"FONTARIAL", Reset::Undo, [](int, const Stage&) { return Answers{}; },
     [](floors::Records& r, int, FloorContext& c) { floors::textsToFontZero(r, c.log); },
     [](int, LimitKeys&) {}},
    {"STRFACT", Reset::Undo,
     [](int, const Stage& s) {
       return Answers{Answer::real(key::kStretch), Answer::select(s.ids)};
     },
     [](floors::Records& r, int, FloorContext& c) {
       floors::textsToStretch(r, &key::kStretch, c.log);
     },
     [](int, LimitKeys& k) { k.real = key::kStretch; }},
    {"DELNOTES", Reset::Undo, [](int, const Stage&) { return Answers{}; },
     [](floors::Records& r, int, FloorContext& c) { floors::eraseNotes(r, c.log); },
     [](int, LimitKeys&) {}},
};

// Reserves one log entry per entity, the most a floor can need in one run, so that the vectors
// need not grow while the clock runs.
FloorContext contextFor(const Stage& stage) {
  FloorContext c;
  c.log.before.reserve(stage.pristine.size());
  c.log.selected.reserve(stage.pristine.size());
  c.moves = floors::layerMovesFor(stage.layers);
  return c;
}

// The casts bring each value back to its field's own width: a fill style of 0xFFFF becomes -1
// whether it was widened with or without sign. Reals stay as bits, so the comparison is exact.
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

LimitScanProc limitFor(const char* command) {
  const Limits& l = limits();
  for (int i = 0; i < l.count; ++i)
    if (std::strcmp(l.procs[i].command, command) == 0) return l.procs[i].proc;
  throw std::invalid_argument(std::string("no hand-written limit for ") + command);
}

// FIXLAYER's limit map, from the layer table as built: the same moves as the floor's.
void fillLimitMoves(const Stage& stage) {
  const Limits& l = limits();
  floors::LayerMoves moves = floors::layerMovesFor(stage.layers);
  // An entry is old XOR new, which the limit applies in place. With 32 layers, 287 becomes 256, so
  // entry 287 holds 31; entry 256 holds 31 too, and a second run moves the entity back.
  for (size_t i = 0; i < moves.size(); ++i)
    l.moveBy[i] = moves[i].changes ? static_cast<uint16_t>(moves[i].newNr ^ i) : 0;
  std::memset(l.moved, 0, 65536);
}

}  // namespace

const char* runnerName(Runner r) {
  switch (r) {
    case Runner::Command:
      return "scan";
    case Runner::Limit:
      return "limit";
    case Runner::Empty:
      return "empty";
    case Runner::Floor:
      return "floor";
  }
  return "?";
}

const std::vector<CommandCase>& commandCases() { return kCases; }

// The reference stays valid for the whole program, because the table never changes; registered
// benchmarks keep it.
const CommandCase& caseOf(const std::string& command) {
  for (const CommandCase& c : kCases)
    if (command == c.command) return c;
  throw std::invalid_argument("no benchmark case for " + command);
}

// Loaded on the first call. If loading throws, the static stays uninitialised and the next call
// tries again.
const Limits& limits() {
  static const Limits* loaded = loadLimitsModule();
  return *loaded;
}

// proc_ stays null for Command and Floor. Throws when the command has no limit or the module
// cannot be loaded.
CaseRunner::CaseRunner(Stage& stage, const CommandCase& c, Runner runner)
    : stage_(stage), case_(c), runner_(runner), context_(contextFor(stage)) {
  answers_[0] = c.answers(0, stage);
  answers_[1] = c.answers(1, stage);
  if (runner == Runner::Limit) proc_ = limitFor(c.command);
  if (runner == Runner::Empty) proc_ = limits().empty;
  if (runner == Runner::Limit && c.reset == Reset::LayerTable) fillLimitMoves(stage);
}

// Without this the host would go on calling the limit in later runs on the same stage. The stage
// must outlive the runner.
CaseRunner::~CaseRunner() { stage_.host->options.scanInstead = nullptr; }

void CaseRunner::run(int parity) {
  if (runner_ == Runner::Floor) {
    case_.floor(stage_.floor, parity, context_);
    return;
  }
  // Written before every run, because the module has a single set of keys and another runner may
  // have changed it.
  if (runner_ == Runner::Limit) case_.limitKeys(parity, *limits().keys);
  stage_.host->options.scanInstead = proc_;  // runners of one stage may take turns
  stage_.host->run(case_.command, answers_[parity]);
}

void CaseRunner::reset() {
  if (runner_ == Runner::Floor) {
    // FIXLAYER's floor needs no reset: its moves, made again, put every entity back.
    if (case_.reset == Reset::Undo)
      stage_.floor.assign(stage_.pristine.begin(), stage_.pristine.end());
    return;
  }
  if (case_.reset == Reset::Undo) stage_.host->undo();
  if (case_.reset == Reset::LayerTable) {
    // Only the table goes back, not the entities: the next run's moves return them. The limit's
    // map serves both directions, so only its flags are cleared.
    stage_.host->setLayers(stage_.layers);
    if (runner_ == Runner::Limit) std::memset(limits().moved, 0, 65536);
  }
}

// Meant for the Command and Limit runners, since it compares the host's entities with the floor's
// records. Both sides start from the drawing as built and use parity 0.
std::string CaseRunner::differenceFromFloor() {
  stage_.restore();
  run(0);
  // A fresh context keeps the check's undo log out of the one used by run().
  FloorContext context = contextFor(stage_);
  case_.floor(stage_.floor, 0, context);
  std::vector<standin::EntityId> live = stage_.host->liveEntities();
  std::string difference;
  // Counts are compared first, so the loop below can index both sides by position; it stops at the
  // first difference.
  if (live.size() != stage_.floor.size()) {
    difference = std::to_string(live.size()) + " entities left, the floor left " +
                 std::to_string(stage_.floor.size());
  } else {
    for (size_t i = 0; i < live.size() && difference.empty(); ++i) {
      if (!(stage_.host->fields(live[i]) == fieldsOf(stage_.floor[i])))
        difference = "entity " + std::to_string(live[i]) + " differs from the floor's";
    }
  }
  if (case_.reset == Reset::Undo) stage_.host->undo();
  stage_.restore();
  // The checked run set flags in the shared map, so it is rebuilt from the restored table.
  if (runner_ == Runner::Limit && case_.reset == Reset::LayerTable) fillLimitMoves(stage_);
  return difference;
}

}  // namespace bench
