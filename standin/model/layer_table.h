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
#include <vector>

#include "standin/model/entity.h"

namespace standin {

class LayerTable {
 public:
  LayerTable();  // no layers, nextLayerNr 256

  void build(const std::vector<LayerSpec>& layers, int16_t nextLayerNr);
  void setRaw(std::vector<uint8_t> bytes);

  uint8_t* data() { return bytes_.get(); }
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
  int16_t nextLayerNr() const;

  // Appends a layer before the end marker (the block moves); returns its
  // number: nextLayerNr, or where another layer holds that, the next number
  // up that none holds (after 32767 from 256 on). None when every number is
  // held: nothing is added.
  std::optional<int16_t> append(const std::string& name);
  // The number append would give; none when every number is held.
  std::optional<int16_t> freeNumber() const;
  static constexpr int32_t kFirstFreeLayerNr = 256;  // after MERGE (0) and STANDARD (1)

  // The first host byte that no longer holds what the host put there.
  std::optional<size_t> changedHostByte() const;

 private:
  // Where the walk stopped: the end marker's offset, or where the block
  // stopped making sense.
  size_t endOffset() const;
  // Calls visit(offset, length) for each record until it returns false;
  // returns where the walk stopped.
  template <typename Visit>
  static size_t walk(const uint8_t* bytes, size_t size, Visit visit);
  void take(std::vector<uint8_t> bytes);
  void noteHostBytes(size_t from, size_t to);
  void noteRecordHostBytes(const Record& r);

  std::unique_ptr<uint8_t[]> bytes_;
  size_t size_ = 0;
  std::vector<std::pair<uint32_t, uint8_t>> hostBytes_;  // offset, what it holds
};

}  // namespace standin
