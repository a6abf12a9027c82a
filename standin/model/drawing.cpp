/*
 * Keeps a drawing's entities findable by id and slot, and detects when bytes belonging to the host
 * have been altered. Drawing::add takes a record from the store, fills it, appends its slot and
 * indexes the id, so slots stay in drawing order. The two change checks recompute the pattern and
 * compare it under masks that leave out the known fields. snapshot copies the live entities,
 * header and layer block; matches compares the same bytes in place. Low ids sit in flat tables,
 * the rest in hash containers.
 */
#include "standin/model/drawing.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "standin/model/record_layout.h"

namespace standin {

// Reached from allocate only when the free list is empty and the last chunk is full, which lets
// contains count every earlier chunk as wholly used.
uint8_t* RecordStore::allocateInNewChunk() {
  // Left uninitialised: a record is filled or copied before it is handed out.
  const size_t records = std::max<size_t>(nextChunk_, 1);
  nextChunk_ = kChunkRecords;
  const size_t bytes = records * kEntitySize;
  uint8_t* chunk = source_ != nullptr ? source_->take(bytes)
                                      : new (std::align_val_t{kRecordAlign}) uint8_t[bytes];
  chunks_.push_back({chunk, records});
  chunkAt_[reinterpret_cast<uintptr_t>(chunk)] = chunks_.size() - 1;
  usedInLast_ = 1;
  return chunk;
}

void RecordStore::freeChunks() {
  for (const Chunk& c : chunks_) {
    if (source_ != nullptr)
      source_->give(c.at, c.bytes());
    else
      ::operator delete[](c.at, std::align_val_t{kRecordAlign});
  }
  chunks_.clear();
  chunkAt_.clear();
  free_.clear();
  usedInLast_ = 0;
}

RecordStore& RecordStore::operator=(RecordStore&& other) noexcept {
  if (this == &other) return *this;
  // Own chunks go back first, while source_ still names where they came from.
  freeChunks();
  source_ = other.source_;
  nextChunk_ = other.nextChunk_;
  chunks_ = std::move(other.chunks_);
  chunkAt_ = std::move(other.chunkAt_);
  usedInLast_ = other.usedInLast_;
  free_ = std::move(other.free_);
  other.chunks_.clear();
  other.chunkAt_.clear();
  other.free_.clear();
  other.usedInLast_ = 0;
  return *this;
}

std::vector<RecordStore::Chunk> RecordStore::giveUpChunks() {
  std::vector<Chunk> out = std::move(chunks_);
  chunks_.clear();
  chunkAt_.clear();
  // The free list points into the chunks being handed over, so it has to go with them.
  free_.clear();
  usedInLast_ = 0;
  return out;
}

bool RecordStore::contains(const void* p) const {
  uintptr_t a = reinterpret_cast<uintptr_t>(p);
  // The candidate is the last chunk starting at or below the address. With three records used in
  // it, offsets 0, 64 and 128 pass; 100 is inside a record and 192 is past the used part. Released
  // records still count.
  auto it = chunkAt_.upper_bound(a);
  if (it == chunkAt_.begin()) return false;
  --it;
  uintptr_t off = a - it->first;
  size_t used = it->second + 1 == chunks_.size() ? usedInLast_ : chunks_[it->second].records;
  return off < used * kEntitySize && off % kEntitySize == 0;
}

// Raising the limit must move ids at once, because insert and erase pick the container by
// denseLimit_ alone; order_ is untouched, so the selection order survives.
void Selection::denseBelow(size_t limit) {
  if (limit <= denseLimit_) return;
  denseLimit_ = limit;
  for (auto it = sparse_.begin(); it != sparse_.end();) {
    if (*it >= denseLimit_) {
      ++it;
      continue;
    }
    EntityId id = *it;
    it = sparse_.erase(it);
    if (id >= dense_.size()) dense_.resize(std::max<size_t>(id + 1, dense_.size() * 2), 0);
    dense_[id] = 1;
  }
}

// True only when the id was not yet selected, which add relies on to keep order_ free of
// duplicates.
bool Selection::insert(EntityId id) {
  if (id >= denseLimit_) return sparse_.insert(id).second;
  if (id >= dense_.size()) dense_.resize(std::max<size_t>(id + 1, dense_.size() * 2), 0);
  if (dense_[id]) return false;
  dense_[id] = 1;
  return true;
}

bool Selection::erase(EntityId id) {
  if (id >= denseLimit_) return sparse_.erase(id) != 0;
  if (id >= dense_.size() || !dense_[id]) return false;
  dense_[id] = 0;
  return true;
}

void Selection::remove(EntityId id) {
  if (erase(id)) order_.erase(std::find(order_.begin(), order_.end(), id));
}

void Selection::clear() {
  // Zeroes just the selected ids' flags, so the cost follows the size of the selection, not the
  // table's; order_ must therefore be cleared last.
  for (EntityId id : order_)
    if (id < denseLimit_) dense_[id] = 0;
  sparse_.clear();
  order_.clear();
}

Drawing::Drawing(size_t flatAtLeast)
    : flatAtLeast_(flatAtLeast), header_(std::make_unique<uint8_t[]>(kHeaderSize)) {
  for (size_t off = 0; off < kHeaderSize; ++off) header_[off] = headerPattern(off);
  storeAt<int16_t>(header_.get(), xp::header::kCurColor, 0);
  storeAt<int16_t>(header_.get(), xp::header::kCurLayer, 0);
  storeAt<float>(header_.get(), xp::header::kInchesPerUnit, 1.0f);
}

uint32_t Drawing::add(EntityId id, const EntityFields& f) {
  if (slotOf(id)) throw std::invalid_argument("entity id " + std::to_string(id) + " is taken");
  uint32_t slot = static_cast<uint32_t>(slots.size());
  uint8_t* r = store.allocate();
  fillRecord(r, id, slot, f);
  slots.push_back({id, r, true});
  // Comes after push_back because the limit grows with the slot count: with flatAtLeast_ 0, the
  // first entity makes it 4.
  selection.denseBelow(denseLimit());
  if (id < denseLimit()) {
    if (id >= denseSlot_.size()) {
      // As the screen's slots: the room doubles, only what is used is filled.
      if (id >= denseSlot_.capacity())
        denseSlot_.reserve(std::max<size_t>(id + 1, denseSlot_.capacity() * 2));
      // From a capacity of 10001, id 10001 doubles the room to 20002, but the size becomes
      // min(20002, 14097) = 14097, so only a stretch past the id is filled.
      growDense(std::min<size_t>(denseSlot_.capacity(), size_t{id} + 4096));
    }
    denseSlot_[id] = slot;
  } else {
    sparseSlot_[id] = slot;
  }
  nextId_ = std::max(nextId_, id + 1);
  return slot;
}

// slotOf consults only the flat table for ids below its size, so hashed ids newly covered must
// move or they would no longer be found.
void Drawing::growDense(size_t size) {
  if (size <= denseSlot_.size()) return;
  denseSlot_.resize(size, kNoSlot);
  for (auto it = sparseSlot_.begin(); it != sparseSlot_.end();) {
    if (it->first < denseSlot_.size()) {
      denseSlot_[it->first] = it->second;
      it = sparseSlot_.erase(it);
    } else {
      ++it;
    }
  }
}

void Drawing::reserve(size_t entities, EntityId highestId) {
  slots.reserve(slots.size() + entities);
  store.expect(entities);
  if (highestId < std::max(flatAtLeast_, 2 * (slots.size() + entities) + 2)) {
    denseSlot_.reserve(size_t{highestId} + 1);
    growDense(size_t{highestId} + 1);
  }
}

std::optional<uint32_t> Drawing::slotOfSparse(EntityId id) const {
  if (sparseSlot_.empty()) return std::nullopt;
  auto it = sparseSlot_.find(id);
  if (it == sparseSlot_.end()) return std::nullopt;
  return it->second;
}

// The reference points into slots, so a later add may invalidate it. Entities that are no longer
// live are returned too.
const Slot& Drawing::slotOfKnown(EntityId id) const {
  std::optional<uint32_t> s = slotOf(id);
  if (!s) throw std::out_of_range("no entity with id " + std::to_string(id));
  return slots[*s];
}

std::optional<uint32_t> Drawing::presentSlot(const void* record) const {
  uint32_t slot = loadAt<uint32_t>(static_cast<const uint8_t*>(record), 0);
  // The stored number is only a hint: the pointer comparison rejects a record that its slot has
  // since replaced.
  if (slot < slots.size() && slots[slot].record == record) return slot;
  return std::nullopt;
}

std::optional<size_t> Drawing::changedHeaderByte() const {
  // The header as the host made it, its fields zero: compared with the
  // header's present bytes, its fields masked, after every run.
  struct Expected {
    uint8_t pattern[kHeaderSize];
    uint8_t hostByte[kHeaderSize];  // 0xff for a byte of the host's
  };
  static const Expected expected = [] {
    Expected e{};
    for (size_t off = 0; off < kHeaderSize; ++off) {
      bool field = (off >= xp::header::kCurColor && off < xp::header::kCurLayer + 2) ||
                   (off >= xp::header::kInchesPerUnit && off < xp::header::kInchesPerUnit + 4);
      e.hostByte[off] = field ? 0 : 0xff;
      e.pattern[off] = field ? 0 : headerPattern(off);
    }
    return e;
  }();
  uint8_t differ = 0;
  for (size_t off = 0; off < kHeaderSize; ++off)
    differ |= (header_[off] & expected.hostByte[off]) ^ expected.pattern[off];
  if (differ == 0) return std::nullopt;
  for (size_t off = 0; off < kHeaderSize; ++off)
    if ((header_[off] & expected.hostByte[off]) != expected.pattern[off]) return off;
  return std::nullopt;
}

std::optional<size_t> Drawing::changedRecordByte(uint32_t slot) const {
  const Slot& s = slots[slot];
  // The first word holds the slot number, and any difference there is reported as offset 0.
  if (loadAt<uint32_t>(s.record, 0) != slot) return 0;
  const uint32_t seed = entityPatternSeed(s.id);
  const HostByteMasks& masks = kHostByteMasks;
  uint32_t differ = 0;
  for (size_t k = 1; k < kEntityWords; ++k)
    differ |= (loadAt<uint32_t>(s.record, 4 * k) ^ entityPatternWord(seed, k)) & masks.word[k];
  if (differ == 0) return std::nullopt;
  // Seldom: which byte it was.
  for (size_t k = 1; k < kEntityWords; ++k) {
    uint8_t want[4], mask[4];
    uint32_t w = entityPatternWord(seed, k);
    // Copied to bytes so that they line up with the record in memory order; word 5, byte 2 gives
    // offset 22.
    std::memcpy(want, &w, 4);
    std::memcpy(mask, &masks.word[k], 4);
    for (size_t j = 0; j < 4; ++j)
      if (mask[j] != 0 && s.record[4 * k + j] != want[j]) return 4 * k + j;
  }
  return std::nullopt;
}

DrawingState Drawing::snapshot() const {
  DrawingState st;
  snapshot(&st);
  return st;
}

void Drawing::snapshot(DrawingState* into) const {
  DrawingState& st = *into;
  // Sized first, so that storage kept from the last snapshot of the same
  // drawing is written over, each record copied once into its place.
  size_t live = 0;
  for (const Slot& s : slots) live += s.live ? 1 : 0;
  st.entities.resize(live);
  auto* to = st.entities.data();
  for (const Slot& s : slots) {
    if (!s.live) continue;
    to->first = s.id;
    std::memcpy(to->second.data(), s.record, kEntitySize);
    ++to;
  }
  std::memcpy(st.header.data(), header_.get(), kHeaderSize);
  const uint8_t* block = layers.data();
  st.layerBlock.assign(block, block + layers.size());
}

bool Drawing::matches(const DrawingState& st) const {
  // What snapshot() == st says, read where the bytes are.
  size_t k = 0;
  for (const Slot& s : slots) {
    if (!s.live) continue;
    // k follows the live slots through st; reaching its end early means the drawing has more
    // entities, and the final size test catches fewer.
    if (k == st.entities.size() || st.entities[k].first != s.id ||
        std::memcmp(st.entities[k].second.data(), s.record, kEntitySize) != 0)
      return false;
    ++k;
  }
  return k == st.entities.size() &&
         std::memcmp(st.header.data(), header_.get(), kHeaderSize) == 0 &&
         st.layerBlock.size() == layers.size() &&
         std::equal(st.layerBlock.begin(), st.layerBlock.end(), layers.data());
}

}  // namespace standin
