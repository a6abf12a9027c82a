/*
 * Keeps, for each slot, the images drawn and not yet taken off, each a packed copy of a record's
 * known fields without the layer. Drawing packs the record and adds the image; undrawing packs it
 * again and removes one equal image, so the record must still hold what it held when drawn. The
 * state in shows_ decides whether first_ and more_ count for a slot. Changes to a slot call keep
 * before they write, so that keptImages can tell what showed when keeping began.
 */
#include "standin/model/screen.h"

#include <algorithm>
#include <cstring>

#include "standin/model/record_layout.h"

namespace standin {

Screen::Image Screen::imageOf(const uint8_t* r) {
  Image b;
  uint8_t* at = b.data();
  auto put = [&at, r](size_t offset, size_t width) {
    std::memcpy(at, r + offset, width);
    at += width;
  };
  // Every known field but the layer.
#define STANDIN_ENTITY_IMAGE(Id, name, member, offset, Storage, kind, initial) \
  if (offset != xp::entity::kLayer) put(offset, sizeof(Storage));
  STANDIN_ENTITY_FIELDS(STANDIN_ENTITY_IMAGE)
#undef STANDIN_ENTITY_IMAGE
  return b;
}

EntityFields Screen::fieldsOf(const Image& image, int16_t layer) {
  EntityFields f;
  const uint8_t* at = image.data();
  auto take = [&at](void* member, size_t width) {
    std::memcpy(member, at, width);
    at += width;
  };
  // As imageOf puts them.
#define STANDIN_ENTITY_FIELD_OF(Id, name, member, offset, Storage, kind, initial) \
  if (offset != xp::entity::kLayer) take(&f.member, sizeof(Storage));
  STANDIN_ENTITY_FIELDS(STANDIN_ENTITY_FIELD_OF)
#undef STANDIN_ENTITY_FIELD_OF
  f.layer = layer;
  return f;
}

void Screen::keepImages() {
  keeping_ = true;
  kept_.assign(shows_.size(), false);
  keptImages_.clear();
}

// Swapping with an empty vector gives the memory back, which clear would not.
void Screen::stopKeeping() {
  keeping_ = false;
  std::vector<bool>().swap(kept_);
  std::vector<std::pair<uint32_t, Image>>().swap(keptImages_);
}

// The slot is marked even when it shows nothing, or an image drawn later would pass for one that
// stood there at the start.
void Screen::keepFirst(uint32_t slot) {
  kept_[slot] = true;
  if (shows_[slot] != kNone) keptImages_.emplace_back(slot, first_[slot]);
}

const std::vector<std::pair<uint32_t, Screen::Image>>& Screen::keptImages() {
  // Each slot is kept once, so the order by slot is the same whenever sorted.
  std::sort(keptImages_.begin(), keptImages_.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return keptImages_;
}

void Screen::grow(uint32_t slot) {
  if (slot < shows_.size()) return;
  // Room by doubling, but only the slots in use filled: the rest of the
  // room is never touched, so it takes no memory.
  if (slot >= shows_.capacity()) reserve(std::max<size_t>(slot + 1, shows_.capacity() * 2));
  // With room for 16384, slot 10000 fills up to 14096; the size always exceeds the slot, since the
  // room already holds it.
  size_t size = std::min<size_t>(shows_.capacity(), slot + kFilledAhead);
  first_.resize(size);
  shows_.resize(size, kNone);
}

void Screen::draw(uint32_t slot, const uint8_t* record) { show(slot, imageOf(record)); }

void Screen::show(uint32_t slot, const Image& image) {
  keep(slot);
  grow(slot);
  if (shows_[slot] == kNone) {
    first_[slot] = image;
    shows_[slot] = kOne;
    return;
  }
  more_.emplace(slot, image);
  shows_[slot] = kMore;
}

std::vector<Screen::Image> Screen::images(uint32_t slot) const {
  std::vector<Image> out;
  if (slot >= shows_.size() || shows_[slot] == kNone) return out;
  out.push_back(first_[slot]);
  if (shows_[slot] == kMore) {
    auto range = more_.equal_range(slot);
    for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
  }
  return out;
}

bool Screen::undraw(uint32_t slot, const uint8_t* record) {
  if (slot >= shows_.size() || shows_[slot] == kNone) return false;
  keep(slot);
  Image now = imageOf(record);
  if (shows_[slot] == kOne) {
    if (first_[slot] != now) return false;
    shows_[slot] = kNone;
    return true;
  }
  auto range = more_.equal_range(slot);
  auto it = range.first;
  if (first_[slot] == now) {
    // The state is kMore here, so more_ holds at least one image for the slot and the iterator is
    // valid.
    first_[slot] = it->second;  // one of the others takes the first's place
  } else {
    while (it != range.second && it->second != now) ++it;
    if (it == range.second) return false;
  }
  more_.erase(it);
  // With images A and B, undrawing A moves B into first_, leaves none in more_ and brings the slot
  // back to kOne.
  if (more_.count(slot) == 0) shows_[slot] = kOne;
  return true;
}

void Screen::erase(uint32_t slot) {
  if (slot >= shows_.size()) return;
  keep(slot);
  if (shows_[slot] == kMore) more_.erase(slot);
  // The old bytes stay in first_ but count for nothing while the state is kNone.
  shows_[slot] = kNone;
}

void Screen::clear() {
  // This must come before the fill, because keepFirst reads shows_ to see whether there is an
  // image to keep.
  for (uint32_t slot = 0; keeping_ && slot < kept_.size(); ++slot) keep(slot);
  std::fill(shows_.begin(), shows_.end(), kNone);
  more_.clear();
}

}  // namespace standin
