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
