// FIXLAYER as its layer table grows: every layer of the table is renumbered
// and every entity moves (see drawing_mix.h). Beside each, one C2LW run on
// the same drawing, the yardstick of one plain scan.

#include <string>

#include "suites.h"

namespace bench {

void registerGrowthBenchmarks(size_t entities, const std::vector<int>& layerCounts) {
  for (int layers : layerCounts) {
    DrawingKind kind{entities, layers, false};
    std::string suffix = "/layers:" + std::to_string(layers) + "/" + std::to_string(entities);
    registerCommandOn("growth/FIXLAYER" + suffix, "FIXLAYER", Runner::Command, kind);
    registerCommandOn("growth/C2LW" + suffix, "C2LW", Runner::Command, kind);
  }
}

}  // namespace bench
