// The drawing's index of ids: ids beyond the flat table are hashed, and
// when the table grows to cover them (it covers twice the slots) they move
// into it; every id keeps its slot, and no id is found that is not there.
// The selection's set the same.
#include <gtest/gtest.h>

#include <map>

#include "standin/model/drawing.h"

namespace {

TEST(DrawingIndex, HashedIdsMoveIntoTheFlatTableAsItGrows) {
  standin::Drawing d(64);  // a flat table of at least 64 ids, here
  std::map<standin::EntityId, uint32_t> slots;
  standin::EntityFields f;
  for (standin::EntityId id : {1000u, 900u, 4000000000u}) {
    slots[id] = d.add(id, f);
    d.selection.add(id);
  }
  for (standin::EntityId id = 1; id <= 600; ++id) slots[id] = d.add(id, f);
  slots[950] = d.add(950, f);  // flat now: the table grows past 900 and 1000
  for (const auto& [id, slot] : slots) EXPECT_EQ(d.slotOf(id), std::optional<uint32_t>(slot)) << id;
  for (standin::EntityId id : {0u, 601u, 901u, 999u, 1001u, 5000u, 3999999999u})
    EXPECT_EQ(d.slotOf(id), std::nullopt) << id;
  EXPECT_THROW(d.add(900, f), std::invalid_argument);

  d.selection.denseBelow(2000);
  d.selection.add(1000);  // already there
  d.selection.add(950);
  EXPECT_EQ(d.selection.ids(), (std::vector<standin::EntityId>{1000, 900, 4000000000u, 950}));
  d.selection.remove(900);
  d.selection.remove(4000000000u);
  d.selection.add(900);
  EXPECT_EQ(d.selection.ids(), (std::vector<standin::EntityId>{1000, 950, 900}));
}

}  // namespace

// The undo check compares a drawing with its snapshot in place: it finds
// the same as comparing a fresh snapshot, for a change to any part.
TEST(DrawingState, MatchesAsAFreshSnapshotCompares) {
  using standin::Drawing;
  struct Change {
    const char* what;
    void (*apply)(Drawing&);
  };
  const Change changes[] = {
      {"nothing", [](Drawing&) {}},
      {"a record's first byte", [](Drawing& d) { d.slots[0].record[0] ^= 1; }},
      {"a record's last byte",
       [](Drawing& d) { d.slots.back().record[standin::kEntitySize - 1] ^= 0x80; }},
      {"an entity erased", [](Drawing& d) { d.slots[1].live = false; }},
      {"an entity added", [](Drawing& d) { d.add(99, standin::EntityFields{}); }},
      {"another id", [](Drawing& d) { d.slots[2].id = 98; }},
      {"a header byte", [](Drawing& d) { d.header()[standin::kHeaderSize - 1] ^= 1; }},
      {"a layer block byte",
       [](Drawing& d) {
         std::vector<uint8_t> b(d.layers.data(), d.layers.data() + d.layers.size());
         b[0] ^= 1;
         d.layers.setRaw(b);
       }},
      {"a longer layer block",
       [](Drawing& d) {
         std::vector<uint8_t> b(d.layers.data(), d.layers.data() + d.layers.size());
         b.push_back(0);
         d.layers.setRaw(b);
       }},
  };
  for (const Change& c : changes) {
    Drawing d(64);
    for (standin::EntityId id : {1u, 2u, 3u}) {
      standin::EntityFields f;
      f.color = static_cast<uint8_t>(id);
      d.add(id, f);
    }
    d.layers.build({{"0", 0, 0}, {"WALLS", 1, 0}}, 2);
    const standin::DrawingState before = d.snapshot();
    c.apply(d);
    EXPECT_EQ(d.matches(before), d.snapshot() == before) << c.what;
    EXPECT_EQ(d.matches(before), std::string(c.what) == "nothing") << c.what;
  }
}
