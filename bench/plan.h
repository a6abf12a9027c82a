// The benchmark plan, once: what both harnesses run (main.cpp under Google
// Benchmark, timing_main.cpp with the portable timer), in the order they
// run it, and the names the results carry, which bench/table.py reads back
// ("scan/C2LW/10000", "growth/FIXLAYER/layers:100/1000000").
//
//   for each size: the host loop alone ("empty/<size>"), then each scan
//                  command of commandCases() (cases.cpp), its limit and its
//                  floor ("scan|limit|floor/<command>/<size>"), on a
//                  drawing of kCommandDrawingLayers layers
//   then, for each layer count: FIXLAYER as its layer table grows, beside
//                  one C2LW run on the same drawing, its yardstick
//
// A command added to commandCases() joins the plan, and the tables, by
// itself; its limit is bench/limits' own (limits.c).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cases.h"
#include "stage.h"

namespace bench {

inline constexpr size_t kSizes[] = {1000, 10000, 100000, 1000000};
// The layers of the drawings of the command benchmarks, besides "MERGE"
// and "STANDARD".
inline constexpr int kCommandDrawingLayers = 32;
// The host loop alone is timed as this command's run with a procedure
// that returns at once.
inline constexpr const char* kEmptyScanCommand = "C2LW";

inline constexpr size_t kGrowthEntities = 1000000;
inline constexpr int kGrowthLayerCounts[] = {10, 100, 1000, 10000};
inline constexpr const char* kGrowthCommand = "FIXLAYER";
inline constexpr const char* kGrowthYardstick = "C2LW";

// One benchmark: a command (or its limit, the empty scan or its floor),
// under its name.
struct PlannedRun {
  std::string name;
  const char* command;
  Runner runner;
};
// Benchmarks on one drawing that belong together: a command, its limit and
// its floor; the empty scan alone; FIXLAYER and its yardstick. The portable
// harness times the members of a group by turns.
struct PlannedGroup {
  std::vector<PlannedRun> members;
  DrawingKind kind;
};

// The whole plan, in the order above.
std::vector<PlannedGroup> benchmarkPlan();

}  // namespace bench
