// The drawing as the host holds it: entity records at stable addresses, the
// slots that keep them in drawing order, the header, the layer table, the
// macro variables and the selection.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "standin/model/entity.h"
#include "standin/model/layer_table.h"

namespace standin {

// Where a record store takes its chunks from (and gives them back to): the
// heap when none is given; pages of their own for a host that moves its
// records and makes their old places unreadable.
struct ChunkSource {
  uint8_t* (*take)(size_t bytes);
  void (*give)(uint8_t* chunk, size_t bytes);
};

// Entity records, allocated in chunks so that a record never moves while
// the store lives. Records given back (clones dropped by undo) are handed
// out again. Chunks start on a cache line (a page, from a ChunkSource), so
// that each 64-byte record fills exactly one line.
class RecordStore {
 public:
  static constexpr size_t kRecordAlign = 64;
  static constexpr size_t kChunkRecords = 1024;

  RecordStore() = default;
  // firstChunk: the records the first chunk holds (a store made for a
  // known number of records takes them in one chunk); later ones hold
  // kChunkRecords.
  explicit RecordStore(const ChunkSource* source, size_t firstChunk = kChunkRecords)
      : source_(source), nextChunk_(firstChunk) {}
  RecordStore(RecordStore&& other) noexcept { *this = std::move(other); }
  RecordStore& operator=(RecordStore&& other) noexcept;
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;
  ~RecordStore() { freeChunks(); }

  uint8_t* allocate() {
    if (!free_.empty()) {
      uint8_t* r = free_.back();
      free_.pop_back();
      return r;
    }
    if (!chunks_.empty() && usedInLast_ < chunks_.back().records)
      return chunks_.back().at + kEntitySize * usedInLast_++;
    return allocateInNewChunk();
  }
  void release(uint8_t* record) { free_.push_back(record); }
  // The next chunk sized for this many more records (in whole 4 KiB pages,
  // at most kLargestChunk), when the present one cannot take them: a small
  // drawing takes a page, not a chunk of kChunkRecords.
  static constexpr size_t kLargestChunk = 16 * kChunkRecords;
  void expect(size_t records) {
    size_t room = chunks_.empty() ? 0 : chunks_.back().records - usedInLast_;
    if (records > room) nextChunk_ = std::min((records + 63) / 64 * 64, kLargestChunk);
  }
  bool contains(const void* p) const;  // the start of one of our records
  const ChunkSource* source() const { return source_; }
  // Gives every chunk up, the store left empty: the caller owns them now
  // (each from source(), its bytes with it).
  struct Chunk {
    uint8_t* at;
    size_t records;
    size_t bytes() const { return records * kEntitySize; }
  };
  std::vector<Chunk> giveUpChunks();
  const std::vector<Chunk>& chunks() const { return chunks_; }

 private:
  uint8_t* allocateInNewChunk();
  void freeChunks();
  const ChunkSource* source_ = nullptr;
  size_t nextChunk_ = kChunkRecords;
  std::vector<Chunk> chunks_;
  std::map<uintptr_t, size_t> chunkAt_;  // start address -> chunk index
  size_t usedInLast_ = 0;
  std::vector<uint8_t*> free_;
};

// One entity's place in drawing order.
struct Slot {
  EntityId id;
  uint8_t* record;  // the entity's present record
  bool live;
};

// An ordered set of entity ids. Ids below the drawing's bound for a flat
// table (denseBelow; 2^22 at first) are looked up in one, others in a hash
// set: FONTARIAL selects every text it visits.
class Selection {
 public:
  void add(EntityId id) {
    if (id < denseLimit_ && id < dense_.size()) {
      if (dense_[id]) return;
      dense_[id] = 1;
      order_.push_back(id);
    } else if (insert(id)) {
      order_.push_back(id);
    }
  }
  void remove(EntityId id);
  void clear();
  void set(const std::vector<EntityId>& ids) {
    clear();
    for (EntityId id : ids) add(id);
  }
  bool empty() const { return order_.empty(); }
  const std::vector<EntityId>& ids() const { return order_; }
  // Ids below `limit` go to the flat table from now on (those in the hash
  // set move there); a lower limit than the present one changes nothing.
  void denseBelow(size_t limit);

 private:
  size_t denseLimit_ = size_t{1} << 22;
  bool insert(EntityId id);
  bool erase(EntityId id);

  std::vector<EntityId> order_;
  std::vector<uint8_t> dense_;
  std::unordered_set<EntityId> sparse_;
};

class Drawing {
 public:
  // Ids below `flatAtLeast` (and below twice the slots) have a flat index.
  explicit Drawing(size_t flatAtLeast = size_t{1} << 22);

  uint32_t add(EntityId id, const EntityFields& f);  // returns the slot
  // Room for this many entities, with ids up to `highestId` in the flat
  // index, taken at once rather than by doubling.
  void reserve(size_t entities, EntityId highestId);
  EntityId freshId() const { return nextId_; }
  std::optional<uint32_t> slotOf(EntityId id) const {
    if (id < denseSlot_.size()) {
      if (denseSlot_[id] == kNoSlot) return std::nullopt;
      return denseSlot_[id];
    }
    return slotOfSparse(id);
  }
  const Slot& slotOfKnown(EntityId id) const;  // throws for an unknown id

  // The slot whose record this is, by its slot bytes, when the record is
  // that slot's present one (the caller has made sure it points at a record).
  std::optional<uint32_t> presentSlot(const void* record) const;

  uint8_t* header() { return header_.get(); }
  const uint8_t* header() const { return header_.get(); }
  std::optional<size_t> changedHeaderByte() const;
  std::optional<size_t> changedRecordByte(uint32_t slot) const;

  DrawingState snapshot() const;
  void snapshot(DrawingState* into) const;  // the same, into storage kept from before
  bool matches(const DrawingState& st) const;  // snapshot() == st, without the copy

  RecordStore store;
  std::vector<Slot> slots;
  LayerTable layers;
  std::map<std::string, std::string> variables;
  Selection selection;

 private:
  // Slot by id: flat (kNoSlot where none) for ids below the larger of 2^22
  // and twice the slots, so that a drawing whose ids run up to its count is
  // all flat; hashed for others. Every hashed id is at or above the flat
  // table's size: a table that grows takes the hashed ids it now covers.
  static constexpr uint32_t kNoSlot = ~uint32_t{0};
  size_t denseLimit() const { return std::max(flatAtLeast_, 2 * slots.size() + 2); }
  size_t flatAtLeast_;
  void growDense(size_t size);
  std::optional<uint32_t> slotOfSparse(EntityId id) const;
  std::vector<uint32_t> denseSlot_;
  std::unordered_map<EntityId, uint32_t> sparseSlot_;
  EntityId nextId_ = 1;
  std::unique_ptr<uint8_t[]> header_;
};

}  // namespace standin
