// Random drawings, layer tables, host set-ups and answer scripts, all drawn
// from one seeded generator. Values lean towards the edges that matter: the
// 8- and 16-bit limits, numbers that collide with the ones FIXLAYER hands
// out, NaN, infinities and -0, and answers taken from the drawing itself so
// that comparisons do match.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/model.h"
#include "model/rng.h"
#include "standin/host/host.h"

namespace orvel_model {

// A layer table as the host would hold it.
struct LayerTable {
  std::vector<standin::LayerSpec> layers;
  int16_t nextLayerNr = 256;
};

LayerTable randomLayerTable(Rng& rng);
std::vector<standin::EntityFields> randomEntities(Rng& rng, const LayerTable& table);
standin::EntityFields randomEntity(Rng& rng, const std::vector<int16_t>& layerPool);
uint32_t randomFloatBits(Rng& rng);
World randomWorld(Rng& rng, const std::vector<EntityId>& ids);

// A command picked at random, and a script of answers for it: every request
// answered with a value of its kind, or cancelled with a non-zero flag, and
// nothing after a cancel (the host counts an unasked answer as a fault).
std::string randomCommand(Rng& rng);
std::vector<Answer> randomScript(Rng& rng, const std::string& command,
                                 const ExpectedState& drawing);

}  // namespace orvel_model
