// The worlds a command meets in a check: drawings of every shape a module
// must take, each made from the seed (so a replay makes it again) and each
// named. A command's runs are shared out among them in this order, each
// world's runs on a fresh host with the module loaded afresh, so that a
// break's replay is that world's drawing and the runs on it from its
// start. A drawing the check is given is the first world, not the only one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "standin/drawing/drawing_file.h"

namespace standin::cli {

struct World {
  std::string name;  // "mix", "empty", ...: what the report and the replay files say
  DrawingFile drawing;
  // A world whose every run walks hundreds or thousands of records or
  // layers: it gets kHeavyRuns of a command's runs, the others share the rest.
  bool heavy = false;
};
constexpr int kHeavyRuns = 1;

// Every world, in the order a command meets them; `given`, when not null,
// is the first (named "given").
std::vector<World> checkWorlds(uint64_t seed, const DrawingFile* given);

// The runs of one world: the first one's index among the command's runs
// (from 0) and how many.
struct WorldRuns {
  size_t world;
  int first;
  int runs;
};
// A command's `runs` shared out among the worlds in order: kHeavyRuns to
// each heavy one, the rest as evenly as they go among the others; with
// too few runs for that, one to each world from the first on.
std::vector<WorldRuns> shareRuns(const std::vector<World>& worlds, int runs);

}  // namespace standin::cli
