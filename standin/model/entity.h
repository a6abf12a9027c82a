// The drawing's types, as the model keeps them and the host hands them to
// its front ends: entity ids, records and fields, layer records, and the
// drawing's bytes as undo restores them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "standin/interface/host_records.h"

namespace standin {

// The host's own record sizes. Bytes of a record that the plug-in does not
// know are filled with a pattern so that a stray write shows.
constexpr size_t kEntitySize = 64;
constexpr size_t kHeaderSize = 96;

using EntityId = uint32_t;
using EntityBytes = std::array<uint8_t, kEntitySize>;
using HeaderBytes = std::array<uint8_t, kHeaderSize>;

// The fields of an entity record that the plug-in knows. Floats are kept as
// their bits so that NaN payloads and -0 survive.
struct EntityFields {
#define STANDIN_ENTITY_MEMBER(Id, name, member, offset, Storage, kind, initial) \
  Storage member = initial;
  STANDIN_ENTITY_FIELDS(STANDIN_ENTITY_MEMBER)
#undef STANDIN_ENTITY_MEMBER
  bool operator==(const EntityFields&) const = default;
};

// One record of the layer table.
struct LayerSpec {
  std::string name;
  int16_t number = 0;
  uint16_t flags = 0;
  bool operator==(const LayerSpec&) const = default;
};

// The drawing itself, byte for byte: what undo must restore.
struct DrawingState {
  std::vector<std::pair<EntityId, EntityBytes>> entities;  // live, in drawing order
  HeaderBytes header{};
  std::vector<uint8_t> layerBlock;  // the whole block, end marker included
  bool operator==(const DrawingState&) const = default;
};

}  // namespace standin
