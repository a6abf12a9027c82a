// Where the known fields of the host's records lie, and the pattern that
// fills every byte the plug-in does not know, so that a stray write shows.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "standin/interface/host_records.h"
#include "standin/model/entity.h"

namespace standin {

// The known fields' offsets are the interface's (xp::entity, xp::header).
static_assert(xp::entity::kKnownEnd <= kEntitySize && xp::header::kKnownEnd <= kHeaderSize,
              "the host's records hold every field a module knows");

// Bytes 0..3 of every entity record: the index of its slot, so that a record
// leads back to its entity without a search.
constexpr size_t kSlotIndexBytes = 4;

// An entity record's pattern is made and checked a 32-bit word at a time:
// the check runs over every record after every run, so it must cost a few
// instructions a word, not a hash a byte. Word k covers bytes 4k..4k+3.
constexpr size_t kEntityWords = kEntitySize / 4;

constexpr bool isKnownEntityByte(size_t off) {
  auto in = [off](size_t at, size_t width) { return off >= at && off < at + width; };
  bool known = off < kSlotIndexBytes;
#define STANDIN_ENTITY_BYTES(Id, name, member, offset, Storage, kind, initial) \
  known = known || in(offset, sizeof(Storage));
  STANDIN_ENTITY_FIELDS(STANDIN_ENTITY_BYTES)
#undef STANDIN_ENTITY_BYTES
  return known;
}

// Per word, 0xff in each byte that belongs to the host (in memory order, as
// a word loaded with memcpy holds them); word 0, the slot index, has none.
struct HostByteMasks {
  uint32_t word[kEntityWords];
};
constexpr HostByteMasks makeHostByteMasks() {
  HostByteMasks m{};
  for (size_t k = 0; k < kEntityWords; ++k)
    for (size_t j = 0; j < 4; ++j)
      if (!isKnownEntityByte(4 * k + j))
        m.word[k] |= 0xffu << (8 * (std::endian::native == std::endian::little ? j : 3 - j));
  return m;
}
inline constexpr HostByteMasks kHostByteMasks = makeHostByteMasks();

// The pattern differs from entity to entity (a record's bytes copied over
// another's show), and no byte of it is 0 (a zero written over a host byte
// always shows). The seed is the entity's; word k mixes it with k.
uint32_t entityPatternSeed(EntityId id);
inline uint32_t entityPatternWord(uint32_t seed, size_t k) {
  uint32_t w = (seed ^ (static_cast<uint32_t>(k) * 0x85ebca77u)) * 0x9e3779b1u;
  return (w & 0x7f7f7f7fu) + 0x01010101u;  // each byte 1..128, no carry between them
}

// Never 0, so that a zero written over a host byte always shows.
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
