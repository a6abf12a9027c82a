// The layer table while only the host has written it (tracked: each append,
// check and lookup costs what it changes) and once a module has been given
// it: the same answers as reading the whole block, a changed host byte
// found wherever it is, the same differences as two copies compared.
#include "standin/model/layer_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using standin::LayerSpec;
using standin::LayerTable;

LayerTable startTable() {
  LayerTable t;
  t.build({{"MERGE", 0, 0}, {"STANDARD", 1, 0}, {"WALLS", 300, 0x80}}, 301);
  return t;
}

// What comparing two copies of the block tells.
struct Difference {
  size_t first;
  std::vector<LayerSpec> was, is;
  bool operator==(const Difference&) const = default;
};
Difference ofCopies(const std::vector<uint8_t>& then, const LayerTable& now) {
  Difference d{0, {}, {}};
  if (then != now.copy()) d.first = LayerTable::layersFromDifference(then, now.copy(), &d.was, &d.is);
  return d;
}
Difference sinceMark(const LayerTable::Mark& m, const LayerTable& now) {
  Difference d{0, {}, {}};
  d.first = now.layersSince(m, &d.was, &d.is);
  return d;
}

TEST(LayerTable, AppendsCheckAndLookUpAsTheWholeBlockReads) {
  LayerTable t = startTable();
  ASSERT_TRUE(t.tracked());
  std::vector<uint8_t> then = t.copy();
  LayerTable::Mark mark = t.mark();
  for (int i = 0; i < 300; ++i) {
    std::string name = "L" + std::to_string(i % 250);  // the last 50 names are taken
    std::optional<int16_t> had = t.numberOf(name);
    std::optional<int16_t> number = t.append(name);
    ASSERT_TRUE(number);
    EXPECT_EQ(t.numberOf(name), had ? had : number) << name;
    ASSERT_EQ(t.changedHostByte(), std::nullopt) << "after " << name;
  }
  EXPECT_TRUE(t.tracked());
  EXPECT_EQ(t.numberOf("WALLS"), std::optional<int16_t>(300));
  EXPECT_EQ(t.numberOf("L3"), std::optional<int16_t>(304));
  EXPECT_EQ(t.numberOf("NONE"), std::nullopt);
  EXPECT_EQ(t.layers().size(), 303u);
  EXPECT_TRUE(t.changedSince(mark));
  EXPECT_EQ(sinceMark(mark, t), ofCopies(then, t));
  EXPECT_EQ(sinceMark(t.mark(), t), (Difference{0, {}, {}}));
}

// A host byte of a record that the tracked checks found unchanged long ago,
// written once the block is handed out, is found.
TEST(LayerTable, AHandedOutBlockIsCheckedWhole) {
  LayerTable t = startTable();
  for (int i = 0; i < 100; ++i) t.append("L" + std::to_string(i));
  ASSERT_EQ(t.changedHostByte(), std::nullopt);
  std::vector<uint8_t> then = t.copy();
  LayerTable::Mark mark = t.mark();
  uint8_t* block = t.handOut();
  EXPECT_FALSE(t.tracked());
  EXPECT_EQ(t.copy(), then) << "handed out as it stood";
  const size_t merge = 8;  // the first record: MERGE's byte 8, after its flags
  block[standin::xp::layers::kFirstRecord + merge] ^= 1;
  EXPECT_EQ(t.changedHostByte(), std::optional<size_t>(standin::xp::layers::kFirstRecord + merge));
  block[standin::xp::layers::kFirstRecord + merge] ^= 1;
  EXPECT_EQ(t.changedHostByte(), std::nullopt);
  // A name changed in place is what lookups find; the change is one of a
  // record the mark had.
  size_t walls = t.copy().size();
  for (const LayerTable::Record& r : t.records())
    if (r.name == "WALLS") walls = r.offset;
  ASSERT_LT(walls, t.copy().size());
  block[walls + standin::xp::layers::kName] = 'B';
  EXPECT_EQ(t.numberOf("WALLS"), std::nullopt);
  EXPECT_EQ(t.numberOf("BALLS"), std::optional<int16_t>(300));
  t.append("NEW");
  EXPECT_EQ(sinceMark(mark, t), ofCopies(then, t));
  EXPECT_TRUE(t.changedSince(mark));
}

}  // namespace
