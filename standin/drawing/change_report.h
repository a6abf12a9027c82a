// What a command run changed, in a few lines: entities (how many, which
// fields), variables, the layer table, the header, the selection, undo steps,
// messages shown and the pick aperture.
#pragma once

#include <string>
#include <vector>

#include "standin/drawing/drawing_file.h"
#include "standin/host/host.h"

namespace standin::cli {

struct HostState {
  DrawingFile drawing;  // without its layers: a run on a long table reads only what changed
  standin::Host::LayerTableMark layers;  // the layer table, to tell what changed
  std::vector<uint8_t> layerBlock;       // its bytes, when asked for
  size_t undoSteps = 0;
  size_t messages = 0;
  int32_t pickAperture = 0;
};

// The state before a run. The entities' fields are the one copy the report
// makes: it compares them with the host's own afterwards.
HostState captureState(const standin::Host& host, bool withEntities = true,
                       bool withLayerBlock = false);

// What changed since `before`, in the host as it now stands: one line per
// kind of change, each starting with two blanks; "  no change" when nothing
// differs.
std::vector<std::string> describeChanges(const HostState& before, const standin::Host& host);

}  // namespace standin::cli
