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
  // Without its layers (a run on a long table reads only what changed), and
  // without its entities where the host has marked them (entityMark).
  DrawingFile drawing;
  uint64_t entityMark = 0;  // the host's mark of its entities; 0: they are in `drawing`
  standin::Host::LayerTableMark layers;  // the layer table, to tell what changed
  std::vector<uint8_t> layerBlock;       // its bytes, when asked for
  size_t undoSteps = 0;
  size_t messages = 0;
  int32_t pickAperture = 0;
};

// The state before a run, its entities' fields copied: compared with the
// host's own afterwards, or kept where the caller compares two states.
HostState captureState(const standin::Host& host, bool withEntities = true,
                       bool withLayerBlock = false);
// The same, the entities not copied but marked in the host, which keeps
// their fields as they stand at the cost of what changes (Host::markEntities):
// for a report of what one run changes.
HostState markState(standin::Host& host);

// What changed since `before`, in the host as it now stands: one line per
// kind of change, each starting with two blanks; "  no change" when nothing
// differs. The host's mark of `before`, if any, is dropped.
std::vector<std::string> describeChanges(const HostState& before, standin::Host& host);

}  // namespace standin::cli
