// What the screen shows: for each entity the images drawn and not yet taken
// off, kept by the entity's slot. An image is what the screen shows of a
// record: its known fields as they stood when drawn, with the layer left
// out, since a change of layer alone is not redrawn. The host's own bytes of
// a record are not part of it: no write may change them at all, and the
// check of every record's host bytes catches one that does.
//
// Nearly every entity shows once, so each slot holds one image in place;
// the rare further ones (an entity drawn twice) wait in a side table.
//
// While it keeps images (keepImages), the screen keeps the first image a
// slot showed when keeping began, the first time that slot's images change:
// what it showed then is known for every slot at the cost of the slots
// changed since.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>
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
  // Whether imageOf(record) is this image: field by field, in the order
  // imageOf puts them, inline and without the image made (the check after
  // every run asks it of every record).
  static bool showsRecord(const Image& image, const uint8_t* record) {
    const uint8_t* at = image.data();
    uint32_t differ = 0;
#define STANDIN_ENTITY_SAME(Id, name, member, offset, Storage, kind, initial) \
  if (offset != xp::entity::kLayer) {                                          \
    Storage shown, stands;                                                     \
    std::memcpy(&shown, at, sizeof shown);                                     \
    std::memcpy(&stands, record + offset, sizeof stands);                      \
    differ |= static_cast<uint32_t>(shown ^ stands);                           \
    at += sizeof(Storage);                                                     \
  }
    STANDIN_ENTITY_FIELDS(STANDIN_ENTITY_SAME)
#undef STANDIN_ENTITY_SAME
    return differ == 0;
  }
  // The fields an image shows, with the layer it leaves out.
  static EntityFields fieldsOf(const Image& image, int16_t layer);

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

  // From now on (again from now, if it kept already) every slot's first
  // image is kept before its images first change.
  void keepImages();
  void stopKeeping();
  // The first image each slot showed when keeping began, of the slots whose
  // images have changed since, in slot order (a slot that showed none then
  // has none here).
  const std::vector<std::pair<uint32_t, Image>>& keptImages();
  // The first image a slot shows now; the slot must show one.
  const Image& firstImage(uint32_t slot) const { return first_[slot]; }

  // True when the entity shows exactly once, as its record stands (or, for a
  // dead entity, not at all).
  bool showsExactly(uint32_t slot, const uint8_t* record, bool live) const {
    uint8_t shows = slot < shows_.size() ? shows_[slot] : kNone;
    if (!live) return shows == kNone;
    return shows == kOne && showsRecord(first_[slot], record);
  }

 private:
  // How many images a slot shows.
  static constexpr uint8_t kNone = 0, kOne = 1, kMore = 2;  // kMore: first_ and some in more_
  void grow(uint32_t slot);
  // Before a slot's images first change: its first image kept, if it showed
  // any (a slot beyond those there were when keeping began showed none).
  void keep(uint32_t slot) {
    if (keeping_ && slot < kept_.size() && !kept_[slot]) keepFirst(slot);
  }
  void keepFirst(uint32_t slot);
  static constexpr size_t kFilledAhead = 4096;  // slots filled at a time, within the room

  std::vector<Image> first_;                       // by slot: its first image, unless it shows none
  std::vector<uint8_t> shows_;                     // by slot: kNone, kOne or kMore
  std::unordered_multimap<uint32_t, Image> more_;  // the images beyond each slot's first

  bool keeping_ = false;
  std::vector<bool> kept_;                        // by slot, while keeping: its image is kept
  std::vector<std::pair<uint32_t, Image>> keptImages_;  // in the order kept
};

}  // namespace standin
