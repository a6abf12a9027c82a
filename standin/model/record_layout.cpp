/*
 * Builds an entity record's bytes and copies the known fields in and out. Writing and reading
 * expand the same field list, so they agree on every offset and width.
 */
#include "standin/model/record_layout.h"

namespace standin {

namespace {

uint8_t mix(uint32_t h) {
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  h *= 0x297a2d39u;
  h ^= h >> 15;
  uint8_t v = static_cast<uint8_t>(h >> 24);
  // The top byte can come out 0, so that one case is mapped to 0xa5.
  return v != 0 ? v : 0xa5;
}

}  // namespace

uint32_t entityPatternSeed(EntityId id) {
  uint32_t h = id * 0x9e3779b1u + 0x1234567u;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  return h;
}
uint8_t headerPattern(size_t offset) {
  return mix(static_cast<uint32_t>(offset) * 0x85ebca77u + 0x68647221u);
}
uint8_t layerBlockPattern(size_t offset) {
  return mix(static_cast<uint32_t>(offset) * 0x85ebca77u + 0x6c617972u);
}

void writeFields(uint8_t* r, const EntityFields& f) {
#define STANDIN_ENTITY_STORE(Id, name, member, offset, Storage, kind, initial) \
  storeAt<Storage>(r, offset, f.member);
  STANDIN_ENTITY_FIELDS(STANDIN_ENTITY_STORE)
#undef STANDIN_ENTITY_STORE
}

EntityFields readFields(const uint8_t* r) {
  EntityFields f;
#define STANDIN_ENTITY_LOAD(Id, name, member, offset, Storage, kind, initial) \
  f.member = loadAt<Storage>(r, offset);
  STANDIN_ENTITY_FIELDS(STANDIN_ENTITY_LOAD)
#undef STANDIN_ENTITY_LOAD
  return f;
}

void fillRecord(uint8_t* r, EntityId id, uint32_t slot, const EntityFields& f) {
  const uint32_t seed = entityPatternSeed(id);
  storeAt(r, 0, slot);
  // Word 0 already holds the slot, so the pattern starts at word 1. It also covers the known
  // fields, so writeFields must run after it or their values would be lost.
  for (size_t k = 1; k < kEntityWords; ++k) storeAt(r, 4 * k, entityPatternWord(seed, k));
  writeFields(r, f);
}

}  // namespace standin
