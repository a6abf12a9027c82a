// The layer table as the host keeps it: one block of bytes (info block 3),
// exactly as long as its content, so that a read past the end marker is a
// read past the allocation. The block remembers which of its bytes are the
// host's and what they held, to tell afterwards whether one was written.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "standin/model/entity.h"

namespace standin {

class LayerTable {
 public:
  LayerTable();  // no layers, nextLayerNr 256
  ~LayerTable();
  LayerTable(LayerTable&&) noexcept;
  LayerTable& operator=(LayerTable&&) noexcept;

  void build(const std::vector<LayerSpec>& layers, int16_t nextLayerNr);
  void setRaw(std::vector<uint8_t> bytes);

  // The block's address for a module (GetIBlk). From then on, for the rest
  // of this table's life, any byte of it may change whenever a module runs,
  // and every check and lookup reads the whole block. Until then only the
  // host has written it, and the table keeps what it wrote: where the
  // records end, their names, which host bytes have been checked since, so
  // that each operation costs what it changes (tracked()).
  uint8_t* handOut();
  const uint8_t* data() const { return bytes_.get(); }
  size_t size() const { return size_; }
  std::vector<uint8_t> copy() const {
    return std::vector<uint8_t>(bytes_.get(), bytes_.get() + size_);
  }

  // The records, read defensively: a record that does not fit ends the walk.
  struct Record {
    size_t offset;
    size_t length;
    std::string name;
  };
  std::vector<Record> records() const;
  std::vector<LayerSpec> layers() const;
  // The layers of a block whose records end past `fromByte`, and the index
  // of the first of them: a part of a block, read without reading the rest.
  static std::vector<LayerSpec> layersFrom(const uint8_t* bytes, size_t size, size_t fromByte,
                                           size_t* firstIndex);
  // Where two blocks differ: the layers of each from the first record that
  // differs on; returns that record's index.
  static size_t layersFromDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                                     std::vector<LayerSpec>* aFrom, std::vector<LayerSpec>* bFrom);
  // The number of the first layer of that name, as the walk finds it.
  std::optional<int16_t> numberOf(std::string_view name) const;

  // The table as it stands, to tell afterwards what changed: while it is
  // tracked, where its records end (nothing copied); else a copy of its
  // bytes.
  struct Mark {
    uint64_t epoch = 0;    // setRaw's count
    uint64_t version = 0;  // the host's changes' count
    bool tracked = false;
    size_t end = 0, records = 0;
    int16_t nextLayerNr = 0;
    std::vector<uint8_t> block;  // when not tracked
  };
  Mark mark() const;
  // What changed since `m`, as layersFromDifference tells it of the block
  // then and now: the index of the first record that differs, and the
  // layers of each from there.
  size_t layersSince(const Mark& m, std::vector<LayerSpec>* was, std::vector<LayerSpec>* is) const;
  // Whether any byte of the block differs from the block at `m`.
  bool changedSince(const Mark& m) const;
  int16_t nextLayerNr() const;

  // Appends a layer before the end marker (the block moves, if a module has
  // been given it); returns its number: nextLayerNr, or where another layer holds that, the next number
  // up that none holds (after 32767 from 256 on). None when every number is
  // held: nothing is added.
  std::optional<int16_t> append(const std::string& name);
  // The number append would give; none when every number is held.
  std::optional<int16_t> freeNumber() const;
  static constexpr int32_t kFirstFreeLayerNr = 256;  // after MERGE (0) and STANDARD (1)

  // The first host byte that no longer holds what the host put there. While
  // the table is tracked, only the host bytes noted since the last call that
  // found them unchanged are read: nothing else can have written the others.
  std::optional<size_t> changedHostByte() const;

  // No module has been given the block, and its records end at an end
  // marker that ends the block.
  bool tracked() const { return !handedOut_ && wellFormed_; }

  // A point the table can be put back to. While the table is tracked it
  // costs a few numbers (the host only appends, which restoreKept takes
  // back); otherwise, and when the block is handed out while it is kept, a
  // copy of the table. restoreKept leaves the block where it is when its
  // size allows (a module may hold its address), and ends the keeping, as
  // dropKept does without restoring.
  void keepForRestore();
  void restoreKept();
  void dropKept();

 private:
  // Where the walk stopped: the end marker's offset, or where the block
  // stopped making sense.
  size_t endOffset() const;
  // Calls visit(offset, length) for each record until it returns false;
  // returns where the walk stopped.
  template <typename Visit>
  static size_t walk(const uint8_t* bytes, size_t size, Visit visit, size_t from = 0);
  // The block at `m` when it was tracked then but is no more, from the copy
  // kept when its epoch stopped being tracked.
  std::vector<uint8_t> blockAt(const Mark& m) const;
  // Keeps the block as it stands for the marks of this epoch, which is no
  // longer tracked from now on.
  void keepForMarks();
  void take(std::vector<uint8_t> bytes);
  void reallocate(size_t capacity);  // the block moves
  int16_t appendTracked(const std::string& name, int16_t number);
  std::vector<bool> heldNumbers() const;  // by number, whether a layer holds it
  void noteHostBytes(size_t from, size_t to);
  void noteRecordHostBytes(const Record& r);

  std::unique_ptr<uint8_t[]> bytes_;
  size_t size_ = 0;
  size_t capacity_ = 0;  // more than size_ only while tracked
  std::vector<std::pair<uint32_t, uint8_t>> hostBytes_;  // offset, what it holds, by offset

  bool handedOut_ = false;
  bool wellFormed_ = false;
  uint64_t epoch_ = 0, version_ = 0;
  size_t end_ = 0, records_ = 0;  // where the records end, and how many: when tracked
  mutable size_t hostBytesChecked_ = 0;  // hostBytes_ found unchanged, when tracked
  mutable bool marked_ = false;           // a mark of this epoch was taken
  // The first record of each name, by name: built by the first lookup, when tracked.
  mutable std::unordered_map<std::string, int16_t> numbers_;
  mutable bool numbersBuilt_ = false;
  // The numbers layers hold: built by the first append, when tracked.
  mutable std::vector<bool> held_;
  mutable bool heldBuilt_ = false;
  // The block as it stood when an epoch that had marks stopped being tracked.
  std::vector<std::pair<uint64_t, std::vector<uint8_t>>> untracked_;

  // What keepForRestore kept (none when nothing is kept).
  struct Kept;
  std::unique_ptr<Kept> kept_;
  std::unique_ptr<LayerTable> duplicate() const;  // every part but kept_
  // Takes `from`'s state, in this table's own block when it is large
  // enough (and, for a table handed out, exactly as large).
  void adopt(LayerTable&& from);
  // Takes back the records the host appended since the keep (tracked then
  // and now).
  void rollBack(const Kept& k);
};

}  // namespace standin
