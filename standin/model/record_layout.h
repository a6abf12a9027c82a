// Where the known fields of the host's records lie, and the pattern that
// fills every byte the plug-in does not know, so that a stray write shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "standin/host.h"
#include "standin/interface/records.h"

namespace standin {

// The known fields' offsets are the interface's (xp::entity, xp::header).
static_assert(xp::entity::kKnownEnd <= kEntitySize && xp::header::kKnownEnd <= kHeaderSize,
              "the host's records hold every field a module knows");

// Bytes 0..3 of every entity record: the index of its slot, so that a record
// leads back to its entity without a search.
constexpr size_t kSlotIndexBytes = 4;

// The offsets of an entity record that belong to the host besides the slot
// index: every byte that is not a known field.
const std::vector<uint8_t>& entityPatternOffsets();

// Never 0, so that a zero written over a host byte always shows.
uint8_t entityPattern(EntityId id, size_t offset);
uint8_t headerPattern(size_t offset);
uint8_t layerBlockPattern(size_t offset);

void writeFields(uint8_t* record, const EntityFields& f);
EntityFields readFields(const uint8_t* record);

// A fresh record: the pattern, the slot index and the fields.
void fillRecord(uint8_t* record, EntityId id, uint32_t slot, const EntityFields& f);

template <typename T>
T loadAt(const uint8_t* p, size_t offset) {
  T v;
  std::memcpy(&v, p + offset, sizeof v);
  return v;
}
template <typename T>
void storeAt(uint8_t* p, size_t offset, T v) {
  std::memcpy(p + offset, &v, sizeof v);
}

}  // namespace standin
