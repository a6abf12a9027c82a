/*
 * Notes how each slot stands at one moment and later reports those that differ. take records
 * liveness and layer, plus full fields where the screen's image would not give them back. forEach
 * rebuilds the earlier fields from these notes and the screen's images, so both need the same
 * drawing and screen.
 */
#include "standin/model/entity_mark.h"

#include "standin/model/record_layout.h"

namespace standin {

uint64_t EntityMark::take(const Drawing& d, Screen& screen) {
  slots_ = static_cast<uint32_t>(d.slots.size());
  layer_.assign(slots_, 0);
  live_.assign(slots_, false);
  whole_.clear();
  for (uint32_t i = 0; i < slots_; ++i) {
    const Slot& s = d.slots[i];
    if (!s.live) continue;
    live_[i] = true;
    layer_[i] = loadAt<int16_t>(s.record, xp::entity::kLayer);
    if (!screen.showsExactly(i, s.record, true)) whole_.emplace_back(i, readFields(s.record));
  }
  screen.keepImages();
  // taken_ outlives drop, so numbers are not reused: take, drop, take sets number_ to 1, 0, 2.
  number_ = ++taken_;
  return number_;
}

void EntityMark::drop(Screen& screen) {
  screen.stopKeeping();
  number_ = 0;
  std::vector<int16_t>().swap(layer_);
  std::vector<bool>().swap(live_);
  std::vector<std::pair<uint32_t, EntityFields>>().swap(whole_);
}

void EntityMark::forEach(const Drawing& d, Screen& screen, const Visit& visit) const {
  const std::vector<std::pair<uint32_t, Screen::Image>>& kept = screen.keptImages();
  auto keptAt = kept.begin();
  auto wholeAt = whole_.begin();
  for (uint32_t i = 0; i < d.slots.size(); ++i) {
    const Slot& s = d.slots[i];
    // The bound is tested first because slots added since have no entry in live_: with 3 slots
    // then, slot 3 counts as not live.
    const bool was = i < slots_ && live_[i];
    if (!was && !s.live) continue;
    while (wholeAt != whole_.end() && wholeAt->first < i) ++wholeAt;
    while (keptAt != kept.end() && keptAt->first < i) ++keptAt;
    const bool whole = wholeAt != whole_.end() && wholeAt->first == i;
    const bool keptImage = keptAt != kept.end() && keptAt->first == i;
    // The common case, told without the fields: as the screen still shows
    // it from the mark, on the same layer.
    if (was && s.live && !whole && !keptImage &&
        loadAt<int16_t>(s.record, xp::entity::kLayer) == layer_[i] &&
        Screen::imageOf(s.record) == screen.firstImage(i))
      continue;
    EntityFields then, now;
    if (was) {
      // whole_ goes before a kept image, which did not match the record even at the mark.
      if (whole)
        then = wholeAt->second;
      else if (keptImage)
        then = Screen::fieldsOf(keptAt->second, layer_[i]);
      else
        then = Screen::fieldsOf(screen.firstImage(i), layer_[i]);
    }
    if (s.live) now = readFields(s.record);
    // Drops a slot that was changed and then put back: its image was kept, yet its fields are
    // equal.
    if (was && s.live && then == now) continue;
    visit(s.id, was ? &then : nullptr, s.live ? &now : nullptr);
  }
}

}  // namespace standin
