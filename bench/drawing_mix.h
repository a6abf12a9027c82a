// Generated drawings for the benchmarks: a deterministic mix of entity
// fields in which every command's key matches a known share of the entities
// (between a tenth and a half), and layer tables in which FIXLAYER renumbers
// every layer but "MERGE" and "STANDARD".
#pragma once

#include <cstdint>
#include <vector>

#include "standin/host/host.h"

namespace bench {

// The keys the commands are asked for, and the share of entities each one
// matches in the mix.
namespace key {
constexpr int32_t kColor = 7;      // C2LW, C2LS: 25 %
constexpr int32_t kFillStyle = 3;  // FS2FS, FSN2FSN, FS2L: 30 %
constexpr int32_t kLineStyle = 2;  // LS2LW: 40 %
constexpr int32_t kLayer = 260;    // L2LW: 20 %
// Types: texts 30 % (FONTARIAL), 20 % of all are texts whose stretch is not
// kStretch (STRFACT), notes 15 % (DELNOTES), multipolys 20 % (MPOLY2L).
constexpr float kStretch = 1.5f;
// A fill style that no generated entity has: FS2FS turns the key into it
// and back, so that every run changes the same entities.
constexpr int32_t kSpareFillStyle = 1000;
}  // namespace key

// The layer table of a drawing with `layers` renumbered layers: the layers
// numbered 256 upward in reverse table order, after "MERGE" (0) and
// "STANDARD" (1) when `withFixedLayers`, which keep their numbers. FIXLAYER numbers them 256 upward
// in table order, so that every one of them changes; run again on this same table after a run, it
// moves every entity back. `layers` must be even, so that no layer keeps its number.
std::vector<standin::LayerSpec> reversedLayerTable(int layers, bool withFixedLayers);

// `count` entities in the mix above, on the layers of `table`: a fifth on
// key::kLayer when the table has it, the rest spread over the whole table.
std::vector<standin::EntityFields> mixedEntities(size_t count,
                                                 const std::vector<standin::LayerSpec>& table);

}  // namespace bench
