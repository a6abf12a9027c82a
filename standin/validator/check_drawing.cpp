/*
 * Builds a test drawing from a seed and copies a drawing into a host. The layer table, header
 * values, variable and selection are fixed; only the entities' fields are drawn from the
 * generator. The same seed gives the same drawing only while the value lists and the order of the
 * draws stay as they are.
 */
#include "standin/validator/check_drawing.h"

#include <algorithm>

#include "standin/validator/check_random.h"

namespace standin::cli {

DrawingFile generatedDrawing(uint64_t seed) {
  CheckRandom rng(seed ^ 0x6472617769ull);
  DrawingFile d;
  // FIXLAYER numbers the layers other than MERGE and STANDARD from 256: the
  // table already holds 256 and 257, a second STANDARD and two names that
  // differ from others only by case.
  d.layers = {{"MERGE", 0, 0},   {"STANDARD", 1, 0}, {"WALLS", 2, 0},    {"DOORS", 256, 0},
              {"ROOF", 3, 0x80}, {"Walls", 257, 0},  {"STANDARD", 4, 0}, {"merge", 300, 0}};
  // One past the table's highest number, 300.
  d.nextLayerNr = 301;
  d.curColor = 7;
  d.curLayer = 2;
  const std::vector<uint8_t> types = {5, 5, 17, 17, 0x81, 0x81, 1, 2, 3, 0xFF};
  const std::vector<uint8_t> colors = {0, 1, 2, 7, 255};
  // 999 and -1 are in no row of the table above, so some entities can refer to a missing layer.
  const std::vector<int16_t> layers = {0, 1, 2, 256, 3, 257, 4, 300, 999, -1};
  const std::vector<int16_t> styles = {0, 1, 2, -1, 3, 5};
  // Single-precision bit patterns: 1.0, 0.5, 2.25, 0 and 0.1.
  const std::vector<uint32_t> floats = {0x3f800000, 0x3f000000, 0x40100000, 0, 0x3dcccccd};
  for (standin::EntityId id = 1; id <= 40; ++id) {
    standin::EntityFields f;
    f.type = rng.pick(types);
    f.color = rng.pick(colors);
    f.layer = rng.pick(layers);
    f.lineStyle = rng.pick(styles);
    f.fillStyle = rng.pick(styles);
    f.lineWidthBits = rng.pick(floats);
    f.font = static_cast<uint16_t>(rng.below(3));
    f.stretchBits = rng.pick(floats);
    d.entities.emplace_back(id, f);
  }
  d.variables = {{"VAR", "1"}};
  d.selection = {3, 4, 5, 9, 10, 17, 30};
  return d;
}

void applyDrawing(const DrawingFile& d, standin::Host& host) {
  host.setHeaderBits(d.curColor, d.curLayer, d.inchesPerUnitBits);
  host.setLayers(d.layers, d.nextLayerNr);
  // Found by a full scan, so the entities need not be sorted by id; stays 0 for an empty drawing.
  standin::EntityId highest = 0;
  for (const auto& entry : d.entities) highest = std::max(highest, entry.first);
  host.reserveEntities(d.entities.size(), highest);
  for (const auto& [id, f] : d.entities) host.addEntity(id, f);
  host.setSelection(d.selection);
  for (const auto& [name, value] : d.variables) host.setVariable(name, value);
}

}  // namespace standin::cli
