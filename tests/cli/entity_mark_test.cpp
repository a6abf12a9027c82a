// The entities a mark tells as changed afterwards, with their fields then
// and now, against a copy taken at the mark: whatever is written into the records (in place, without a redraw,
// a layer alone, a neighbour's bytes), however the screen is drawn, undrawn,
// erased or redrawn whole, whatever entities are cloned, erased, brought
// back or added, and with a screen that already lagged behind some records
// at the mark.
#include "standin/model/entity_mark.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "standin/model/record_layout.h"

namespace {

using standin::Drawing;
using standin::EntityFields;
using standin::Screen;

// Known fields' bytes, where a write changes what the report tells.
constexpr size_t kFieldBytes[] = {4, 7, 12, 13, 14, 15, 18, 19, 20, 21, 22, 23, 28, 29, 42, 43, 44, 45};

class World {
 public:
  explicit World(uint32_t seed) : rng_(seed) {}

  uint32_t below(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }

  EntityFields fields() {
    EntityFields f;
    f.type = static_cast<uint8_t>(below(3) == 0 ? 5 : below(256));
    f.color = static_cast<uint8_t>(below(4));
    f.layer = static_cast<int16_t>(below(3) + 256);
    f.lineWidthBits = below(2) ? 0x3f000000u : 0;
    f.stretchBits = 0x3f800000u;
    return f;
  }
  void add() {
    uint32_t slot = d.add(nextId_++, fields());
    screen.draw(slot, d.slots[slot].record);
  }
  uint8_t* record(uint32_t slot) { return d.slots[slot].record; }
  void writeField(uint32_t slot) { record(slot)[kFieldBytes[below(std::size(kFieldBytes))]] ^= 0x21; }

  // One thing a run (or the host for it) may do.
  void disturb() {
    const uint32_t slot = below(static_cast<uint32_t>(d.slots.size()));
    uint8_t* r = record(slot);
    switch (below(11)) {
      case 0:  // in place, never redrawn
      case 1:
        writeField(slot);
        break;
      case 2:  // the layer alone, as a renumbering writes it
        r[standin::xp::entity::kLayer] ^= 3;
        break;
      case 3:  // redrawn as it should be
        screen.undraw(slot, r);
        writeField(slot);
        screen.draw(slot, r);
        break;
      case 4:  // written before the undraw, which then finds no image
        writeField(slot);
        screen.undraw(slot, r);
        screen.draw(slot, r);
        break;
      case 5:
        screen.draw(slot, r);
        break;
      case 6: {  // cloned: the slot's record replaced by a copy
        uint8_t* copy = d.store.allocate();
        std::memcpy(copy, r, standin::kEntitySize);
        d.slots[slot].record = copy;
        if (below(2)) writeField(slot);
        break;
      }
      case 7:
        d.slots[slot].live = false;
        screen.erase(slot);
        break;
      case 8:  // brought back, as undo does
        if (!d.slots[slot].live) {
          d.slots[slot].live = true;
          screen.draw(slot, r);
        }
        break;
      case 9:  // the screen redrawn whole
        screen.clear();
        for (uint32_t i = 0; i < d.slots.size(); ++i)
          if (d.slots[i].live) screen.draw(i, record(i));
        break;
      default:
        add();
        break;
    }
  }

  Drawing d;
  Screen screen;

 private:
  std::mt19937 rng_;
  standin::EntityId nextId_ = 1;
};

TEST(EntityMark, TellsTheFieldsAtTheMarkAsACopyWould) {
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    World w(seed);
    const uint32_t entities = 1 + w.below(40);
    for (uint32_t i = 0; i < entities; ++i) w.add();
    for (uint32_t k = w.below(6); k > 0; --k) w.disturb();  // the screen may lag at the mark
    std::vector<std::optional<EntityFields>> atMark;
    for (const standin::Slot& s : w.d.slots)
      atMark.push_back(s.live ? std::optional(standin::readFields(s.record)) : std::nullopt);

    standin::EntityMark mark;
    mark.take(w.d, w.screen);
    for (uint32_t k = w.below(60); k > 0; --k) w.disturb();

    std::vector<uint32_t> visited;
    mark.forEach(w.d, w.screen,
                 [&](standin::EntityId id, const EntityFields* then, const EntityFields* now) {
                   const uint32_t slot = *w.d.slotOf(id);
                   visited.push_back(slot);
                   const std::optional<EntityFields>& was =
                       slot < atMark.size() ? atMark[slot] : std::nullopt;
                   ASSERT_EQ(then != nullptr, was.has_value()) << "seed " << seed << " slot " << slot;
                   if (then) {
                     EXPECT_EQ(*then, *was) << "seed " << seed << " slot " << slot;
                   }
                   ASSERT_EQ(now != nullptr, w.d.slots[slot].live) << "seed " << seed;
                   if (now) {
                     EXPECT_EQ(*now, standin::readFields(w.d.slots[slot].record));
                   }
                 });
    std::vector<uint32_t> want;  // the slots whose entity differs from the mark
    for (uint32_t i = 0; i < w.d.slots.size(); ++i) {
      const standin::Slot& s = w.d.slots[i];
      const bool was = i < atMark.size() && atMark[i].has_value();
      if (was != s.live || (was && !(*atMark[i] == standin::readFields(s.record))))
        want.push_back(i);
    }
    ASSERT_EQ(visited, want) << "seed " << seed << ": each slot that differs once, in slot order";
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
