// What the screen shows: for each entity the images drawn and not yet taken
// off, kept by the entity's slot. An image is what the screen shows of a
// record: its known fields as they stood when drawn, with the layer left
// out, since a change of layer alone is not redrawn. The host's own bytes of
// a record are not part of it: no write may change them at all, and the
// check of every record's host bytes catches one that does.
//
// Nearly every entity shows once, so each slot holds one image in place;
// the rare further ones (an entity drawn twice) wait in a side table.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "standin/model/entity.h"

namespace standin {

class Screen {
 public:
  // The known fields but the layer, side by side.
  static constexpr size_t kImageBytes = [] {
    size_t n = 0;
#define STANDIN_ENTITY_WIDTH(Id, name, member, offset, Storage, kind, initial) \
  n += offset != xp::entity::kLayer ? sizeof(Storage) : 0;
    STANDIN_ENTITY_FIELDS(STANDIN_ENTITY_WIDTH)
#undef STANDIN_ENTITY_WIDTH
    return n;
  }();
  using Image = std::array<uint8_t, kImageBytes>;
  static Image imageOf(const uint8_t* record);

  void reserve(size_t slots) {
    first_.reserve(slots);
    shows_.reserve(slots);
  }
  void draw(uint32_t slot, const uint8_t* record);
  // Takes off the image that shows the record as it now stands; false when
  // there is none (the record changed before it was undrawn).
  bool undraw(uint32_t slot, const uint8_t* record);
  void erase(uint32_t slot);
  void clear();
  // The images a slot shows, and one of them shown again: what a restore
  // puts back as it was.
  std::vector<Image> images(uint32_t slot) const;
  void show(uint32_t slot, const Image& image);

  // True when the entity shows exactly once, as its record stands (or, for a
  // dead entity, not at all).
  bool showsExactly(uint32_t slot, const uint8_t* record, bool live) const {
    uint8_t shows = slot < shows_.size() ? shows_[slot] : kNone;
    if (!live) return shows == kNone;
    return shows == kOne && first_[slot] == imageOf(record);
  }

 private:
  // How many images a slot shows.
  static constexpr uint8_t kNone = 0, kOne = 1, kMore = 2;  // kMore: first_ and some in more_
  void grow(uint32_t slot);
  static constexpr size_t kFilledAhead = 4096;  // slots filled at a time, within the room

  std::vector<Image> first_;                       // by slot: its first image, unless it shows none
  std::vector<uint8_t> shows_;                     // by slot: kNone, kOne or kMore
  std::unordered_multimap<uint32_t, Image> more_;  // the images beyond each slot's first
};

}  // namespace standin
