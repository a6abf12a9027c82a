#include "drawing_mix.h"

#include <bit>
#include <string>

namespace bench {

namespace {

// A fixed stream of well-mixed numbers (splitmix64), so that every run of
// the suite times the same drawings.
struct Stream {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // True for `percent` out of a hundred draws.
  bool chance(int percent) { return static_cast<int>(next() % 100) < percent; }
  // A value in [0, n) other than `avoid`.
  int32_t other(int32_t n, int32_t avoid) {
    int32_t v = static_cast<int32_t>(next() % static_cast<uint64_t>(n - 1));
    return v >= avoid ? v + 1 : v;
  }
};

uint8_t entityType(Stream& s) {
  static const uint8_t kOtherTypes[] = {1, 2, 3, 4, 6, 8, 9, 12};
  int u = static_cast<int>(s.next() % 100);
  if (u < 30) return standin::xp::kEntText;
  if (u < 45) return standin::xp::kEntNote;
  if (u < 65) return standin::xp::kEntMpoly;
  return kOtherTypes[s.next() % sizeof kOtherTypes];
}

int16_t layerNumberAt(int position, int layers) {
  return static_cast<int16_t>(256 + (layers - 1 - position));
}

}  // namespace

std::vector<standin::LayerSpec> reversedLayerTable(int layers, bool withFixedLayers) {
  std::vector<standin::LayerSpec> table;
  if (withFixedLayers) {
    table.push_back({"MERGE", 0, 0});
    table.push_back({"STANDARD", 1, 0});
  }
  for (int i = 0; i < layers; ++i)
    table.push_back({"LAYER" + std::to_string(i), layerNumberAt(i, layers), 0});
  return table;
}

std::vector<standin::EntityFields> mixedEntities(size_t count,
                                                 const std::vector<standin::LayerSpec>& table) {
  bool hasKeyLayer = false;
  for (const standin::LayerSpec& layer : table)
    hasKeyLayer = hasKeyLayer || layer.number == key::kLayer;
  Stream s{0x0123456789abcdefull + count};
  std::vector<standin::EntityFields> out(count);
  for (standin::EntityFields& f : out) {
    f.type = entityType(s);
    f.color = static_cast<uint8_t>(s.chance(25) ? key::kColor : s.other(256, key::kColor));
    if (hasKeyLayer && s.chance(20))
      f.layer = static_cast<int16_t>(key::kLayer);
    else
      f.layer = table[s.next() % table.size()].number;
    f.lineStyle =
        static_cast<int16_t>(s.chance(40) ? key::kLineStyle : s.other(32, key::kLineStyle));
    // Some entities carry the fill style 0xFFFF (-1), as hosts write "none".
    if (s.chance(30))
      f.fillStyle = static_cast<int16_t>(key::kFillStyle);
    else
      f.fillStyle = static_cast<int16_t>(s.chance(10) ? -1 : s.other(16, key::kFillStyle));
    static const float kWidths[] = {0.0f, 0.25f, 0.35f, 0.5f, 0.7f, 1.0f};
    f.lineWidthBits = std::bit_cast<uint32_t>(kWidths[s.next() % 6]);
    if (f.type == standin::xp::kEntText) {
      f.font = static_cast<uint16_t>(s.next() % 8);
      // Two texts in three have a stretch other than the one STRFACT sets.
      static const float kStretches[] = {key::kStretch, 1.0f, 0.8f};
      f.stretchBits = std::bit_cast<uint32_t>(kStretches[s.next() % 3]);
    }
  }
  return out;
}

}  // namespace bench
