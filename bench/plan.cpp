/*
 * Expands the constants of plan.h and commandCases() into an ordered list of groups; nothing is
 * run here. Groups on the same drawing stand next to each other, because stageFor() keeps one
 * stage and rebuilds it whenever the kind changes.
 */
#include "plan.h"

namespace bench {

namespace {

std::string commandBenchmarkName(Runner r, const char* command, size_t entities) {
  std::string name = runnerName(r);
  if (r != Runner::Empty) name += std::string("/") + command;
  return name + "/" + std::to_string(entities);
}

std::string growthBenchmarkName(const char* command, int layers, size_t entities) {
  return std::string("growth/") + command + "/layers:" + std::to_string(layers) + "/" +
         std::to_string(entities);
}

}  // namespace

std::vector<PlannedGroup> benchmarkPlan() {
  std::vector<PlannedGroup> plan;
  for (size_t n : kSizes) {
    DrawingKind kind{n, kCommandDrawingLayers, true};
    plan.push_back(
        {{{commandBenchmarkName(Runner::Empty, kEmptyScanCommand, n), kEmptyScanCommand,
           Runner::Empty}},
         kind});
    for (const CommandCase& c : commandCases()) {
      PlannedGroup group{{}, kind};
      // The plan holds c.command as a bare pointer, so that text must outlive it.
      for (Runner r : {Runner::Command, Runner::Limit, Runner::Floor})
        group.members.push_back({commandBenchmarkName(r, c.command, n), c.command, r});
      plan.push_back(group);
    }
  }
  for (int layers : kGrowthLayerCounts) {
    // Entities stay at 1000000 while layers go from 10 to 10000, so the layer table is what grows
    // between these groups.
    DrawingKind kind{kGrowthEntities, layers, false};
    plan.push_back({{{growthBenchmarkName(kGrowthCommand, layers, kGrowthEntities),
                      kGrowthCommand, Runner::Command},
                     {growthBenchmarkName(kGrowthYardstick, layers, kGrowthEntities),
                      kGrowthYardstick, Runner::Command}},
                    kind});
  }
  return plan;
}

}  // namespace bench
