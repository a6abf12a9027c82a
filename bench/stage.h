// One generated drawing in a lean stand-in host with the plug-in loaded, and
// the floor's own copy of the same records. Benchmarks are registered
// drawing by drawing, so one stage is kept at a time and rebuilt only when a
// benchmark asks for another drawing.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "floors.h"
#include "standin/host/host.h"
#include "standin/host/loader.h"

namespace bench {

// Which drawing: its size and its layer table (see drawing_mix.h).
struct DrawingKind {
  size_t entities = 0;
  int layers = 0;
  bool withFixedLayers = true;  // "MERGE" and "STANDARD" in the table
  bool operator==(const DrawingKind&) const = default;
};

struct Stage {
  DrawingKind kind;
  std::unique_ptr<standin::Host> host;
  standin::LoadedPlugin plugin;
  std::vector<standin::EntityId> ids;          // in drawing order
  std::vector<standin::EntityBytes> pristine;  // the host's records as built
  std::vector<standin::LayerSpec> layers;      // the table as built
  floors::Records floor;                       // the floor's records: a copy of pristine
  std::set<std::string> checked;               // commands already held against their floor

  ~Stage();
  // Puts the host's records, its layer table and the floor's records back
  // as built. Cheap next to building, and never timed.
  void restore();
};

// The stage for that drawing; builds it if the present one is another.
Stage& stageFor(const DrawingKind& kind);
// Drops the present stage: its host and its load of the plug-in.
void dropStage();

// Where the plug-in is loaded from; set once by main.
extern std::string pluginPath;

}  // namespace bench
