// The model itself, held against the rules' own examples, before it is
// trusted to judge the plug-in. These cases need no host and no plug-in.
#include <gtest/gtest.h>

#include <cstring>

#include "model/model.h"

namespace orvel_model {
namespace {

// Starts with each byte at 0xA5 and then writes the six fields given, so a field left out holds a
// marked value: lineWidth reads 0xA5A5A5A5 until a command sets it. The default stretchBits,
// 0x3f800000, is 1.0 as a float. The casts keep the bits, so a fill style of -1 is stored as
// 0xFFFF.
EntityBytes entity(uint8_t type, uint8_t color, int16_t layer, int16_t lineStyle, int16_t fillStyle,
                   uint32_t stretchBits = 0x3f800000) {
  EntityBytes e;
  e.fill(0xA5);
  e[ent_off::type] = type;
  e[ent_off::color] = color;
  putU16(e.data(), ent_off::layer, static_cast<uint16_t>(layer));
  putU16(e.data(), ent_off::lineStyle, static_cast<uint16_t>(lineStyle));
  putU16(e.data(), ent_off::fillStyle, static_cast<uint16_t>(fillStyle));
  putU32(e.data(), ent_off::stretch, stretchBits);
  return e;
}

// Lays out 16 leading bytes, one record per layer and a zero length as the end mark. A record is
// 10 fixed bytes, the name, its NUL and 3 more, so "A" takes 15 bytes and "MERGE" 19; the first
// four bytes of a record hold that length.
std::vector<uint8_t> block(const std::vector<std::pair<std::string, int16_t>>& layers) {
  std::vector<uint8_t> b(16, 0x5A);
  for (const auto& [name, nr] : layers) {
    // Taken before the resize, since the record starts at the old end. b.data() is asked for again
    // afterwards, because growing the vector may move its buffer.
    size_t at = b.size();
    size_t len = 10 + name.size() + 1 + 3;
    b.resize(at + len, 0x77);
    putU32(b.data(), at, static_cast<uint32_t>(len));
    putU16(b.data(), at + blk_off::layerNr, static_cast<uint16_t>(nr));
    // Differs from both values the tests expect, 0x80 and 0, so flags that were left untouched
    // show up.
    putU16(b.data(), at + blk_off::layerFlags, 0x1234);
    std::memcpy(b.data() + at + blk_off::name, name.c_str(), name.size() + 1);
  }
  b.resize(b.size() + 4, 0);
  return b;
}

struct LayerSeen {
  std::string name;
  int16_t nr;
  uint16_t flags;
  bool operator==(const LayerSeen&) const = default;
};

// Steps from record to record by their lengths until it reads a length of 0. The walk does not
// look at b.size(), so the block must carry that end mark.
std::vector<LayerSeen> layersOf(const std::vector<uint8_t>& b) {
  std::vector<LayerSeen> out;
  size_t pos = 16;
  while (int32_t len = getI32(b.data(), pos)) {
    out.push_back({reinterpret_cast<const char*>(b.data() + pos + blk_off::name),
                   getI16(b.data(), pos + 4), getU16(b.data(), pos + 6)});
    pos += static_cast<size_t>(len);
  }
  return out;
}

// Here i is a position, not an id: the tests number entities from 1, so layerOf(d, 0) reads entity
// 1.
int16_t layerOf(const ExpectedState& d, size_t i) {
  return getI16(d.entities[i].second.data(), ent_off::layer);
}

TEST(Model, FixlayerRenumbersInTableOrder) {
  ExpectedState d;
  d.layerBlock = block({{"A", 300}, {"MERGE", 0}, {"B", 258}, {"STANDARD", 1}});
  for (int16_t l : {300, 258, 0, 1, 999})
    d.entities.emplace_back(d.entities.size() + 1, entity(1, 0, l, 0, 0));
  Answers a;
  apply("FIXLAYER", {}, World{}, a, d);
  // In table order A gets 256 and B 257, while MERGE and STANDARD keep 0 and 1. The flag 0x80
  // stands on the two records whose entities moved to a new number.
  EXPECT_EQ(layersOf(d.layerBlock),
            (std::vector<LayerSeen>{
                {"A", 256, 0x80}, {"MERGE", 0, 0}, {"B", 257, 0x80}, {"STANDARD", 1, 0}}));
  EXPECT_EQ(getI16(d.layerBlock.data(), blk_off::nextLayerNr), 258);
  EXPECT_EQ(layerOf(d, 0), 256);
  EXPECT_EQ(layerOf(d, 1), 257);
  EXPECT_EQ(layerOf(d, 2), 0);
  EXPECT_EQ(layerOf(d, 3), 1);
  // No record has the number 999, so this entity has no layer to follow and stays as it is.
  EXPECT_EQ(layerOf(d, 4), 999);
}

// A's new number is B's old one, and the other way round. Renumbering the entities layer by layer
// would take the first from 257 to 256 and then, at B's turn, back to 257; so an entity must be
// looked up once, by its old number.
TEST(Model, FixlayerKeepsEachLayersEntitiesApartWhenNumbersCollide) {
  ExpectedState d;
  d.layerBlock = block({{"A", 257}, {"B", 256}, {"C", 300}, {"D", 300}});
  for (int16_t l : {257, 256, 300})
    d.entities.emplace_back(d.entities.size() + 1, entity(1, 0, l, 0, 0));
  Answers a;
  apply("FIXLAYER", {}, World{}, a, d);
  EXPECT_EQ(layerOf(d, 0), 256);
  EXPECT_EQ(layerOf(d, 1), 257);
  EXPECT_EQ(layerOf(d, 2), 258);  // the first record of old number 300 takes its entities
  EXPECT_EQ(layersOf(d.layerBlock),
            (std::vector<LayerSeen>{
                {"A", 256, 0x80}, {"B", 257, 0x80}, {"C", 258, 0x80}, {"D", 259, 0}}));
}

// The numbers handed out end at 32766, nextLayerNr at 32767: 32,511 layers
// besides MERGE and STANDARD are renumbered, one more leaves table and
// entities as they are.
TEST(Model, FixlayerRenumbersUpTo32766AndNoFurther) {
  for (int others : {32511, 32512}) {
    SCOPED_TRACE(others);
    // These two are exempt by name, whatever their numbers: if they were renumbered too, the last
    // layer would end past 32766.
    std::vector<std::pair<std::string, int16_t>> layers = {{"STANDARD", 9}, {"MERGE", 8}};
    // The old numbers run from -1 down to -others, which fits int16_t and meets none of the new
    // ones, which start at 256. With 32511 layers the last gets 256 + 32510 = 32766.
    for (int i = 0; i < others; ++i) layers.push_back({"L", static_cast<int16_t>(-1 - i)});
    ExpectedState d;
    d.layerBlock = block(layers);
    d.entities.emplace_back(1, entity(1, 0, static_cast<int16_t>(-others), 0, 0));
    const ExpectedState before = d;
    Answers a;
    apply("FIXLAYER", {}, World{}, a, d);
    if (others == 32511) {
      EXPECT_EQ(layerOf(d, 0), 32766);
      EXPECT_EQ(layersOf(d.layerBlock).back(), (LayerSeen{"L", 32766, 0x80}));
      EXPECT_TRUE(d.messages.empty());
    } else {
      EXPECT_EQ(d.layerBlock, before.layerBlock);
      EXPECT_EQ(d.entities, before.entities);
      ASSERT_EQ(d.messages.size(), 1u);
      EXPECT_NE(d.messages[0].find("32767"), std::string::npos) << d.messages[0];
    }
  }
}

TEST(Model, FieldsWidenBySizeAndStoreTheirLowBits) {
  ExpectedState d;
  d.entities.emplace_back(1, entity(1, 255, 0, 0, -1));
  Answers a;
  // The field's -1 is widened with its sign, so 65535 does not match it, although the low 16 bits
  // are the same.
  apply("FSN2FSN", {Answer::integerValue(65535), Answer::integerValue(7)}, World{}, a, d);
  EXPECT_EQ(getI16(d.entities[0].second.data(), ent_off::fillStyle), -1);
  // Now -1 matches, and 65537, which is 0x10001, leaves 1 in the 16-bit field.
  apply("FSN2FSN", {Answer::integerValue(-1), Answer::integerValue(65537)}, World{}, a, d);
  EXPECT_EQ(getI16(d.entities[0].second.data(), ent_off::fillStyle), 1);
  // The colour is an unsigned byte: 255 widens to 255 and not to -1, so this run changes nothing
  // and the next one does.
  apply("C2LS", {Answer::integerValue(-1), Answer::integerValue(9)}, World{}, a, d);
  EXPECT_EQ(getI16(d.entities[0].second.data(), ent_off::lineStyle), 0);
  apply("C2LS", {Answer::integerValue(255), Answer::integerValue(9)}, World{}, a, d);
  EXPECT_EQ(getI16(d.entities[0].second.data(), ent_off::lineStyle), 9);
}

TEST(Model, StretchComparesAsFloats) {
  ExpectedState d;
  d.entities.emplace_back(1, entity(5, 0, 0, 0, 0, 0x00000000));  // +0
  d.entities.emplace_back(2, entity(5, 0, 0, 0, 0, 0x7fc00000));  // NaN
  Answers a;
  // Comparing bits instead would rewrite the first entity, since 0x80000000 and 0 differ as
  // integers.
  apply("STRFACT", {Answer::realFromBits(0x80000000), Answer::select({1, 2})}, World{}, a, d);
  EXPECT_EQ(getU32(d.entities[0].second.data(), ent_off::stretch),
            0x00000000u);  // -0 == +0: left alone
  EXPECT_EQ(getU32(d.entities[1].second.data(), ent_off::stretch),
            0x80000000u);  // NaN equals nothing
}

TEST(Model, SharedAnswersOutliveCancelledRuns) {
  ExpectedState d;
  d.entities.emplace_back(1, entity(1, 3, 0, 4, 0));
  Answers a;
  // The first answer is kept although the second question is cancelled. The entity's line style
  // stays 4, which the last LS2LW run needs for its match.
  apply("C2LS", {Answer::integerValue(3), Answer::cancel(-1)}, World{}, a, d);
  EXPECT_EQ(a.colorStyleKey, 3);
  apply("LS2LW", {Answer::cancel(0x100)}, World{}, a, d);
  EXPECT_EQ(a.colorStyleKey, 3);
  // LS2LW takes its key from the same variable as C2LS, so 4 replaces the 3 left there. 0x40200000
  // is 2.5 as a float.
  apply("LS2LW", {Answer::integerValue(4), Answer::realFromBits(0x40200000)}, World{}, a, d);
  EXPECT_EQ(a.colorStyleKey, 4);
  EXPECT_EQ(a.newLineWidth, 0x40200000u);
  EXPECT_EQ(getU32(d.entities[0].second.data(), ent_off::lineWidth), 0x40200000u);
}

}  // namespace
}  // namespace orvel_model
