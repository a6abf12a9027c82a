#include "standin/validator/check_worlds.h"

#include <algorithm>

#include "standin/validator/check_drawing.h"
#include "standin/validator/check_random.h"
#include "standin/interface/host_records.h"

namespace standin::cli {

namespace {

const std::vector<standin::LayerSpec> kMergeStandard = {{"MERGE", 0, 0}, {"STANDARD", 1, 0}};

// Every float a field may hold at its edges: zeros of both signs,
// subnormals, the largest, infinities and NaNs (quiet, signalling, with a
// payload, negative).
const std::vector<uint32_t> kEdgeFloats = {0x00000000, 0x80000000, 0x00000001, 0x807fffff,
                                           0x7f7fffff, 0xff7fffff, 0x7f800000, 0xff800000,
                                           0x7fc00000, 0x7fa00001, 0xffc00000, 0x3f800000};
// 16-bit fields at their edges: 0, -1 (0xFFFF), the largest and the smallest.
const std::vector<int16_t> kEdgeShorts = {0, -1, 32767, -32768, 1, 256};

// The mix's entities on other layers and styles, taken by the seed.
DrawingFile mixWith(uint64_t seed, std::vector<standin::LayerSpec> layers) {
  DrawingFile d = generatedDrawing(seed);
  d.layers = std::move(layers);
  d.nextLayerNr = kDefaultNextLayerNr;
  return d;
}

DrawingFile emptyDrawing() {
  DrawingFile d;
  d.layers = kMergeStandard;
  return d;
}

DrawingFile oneEntity(CheckRandom& rng) {
  DrawingFile d;
  d.layers = kMergeStandard;
  standin::EntityFields f;
  f.type = rng.pick(std::vector<uint8_t>{5, 17, 0x81});
  f.color = 7;
  f.layer = 1;
  d.entities.emplace_back(1, f);
  d.selection = {1};
  d.variables = {{"VAR", "1"}};
  return d;
}

// Every entity type, 0 to 255, each field at an edge: every entity selected.
DrawingFile extremes(CheckRandom& rng) {
  DrawingFile d;
  d.layers = {{"MERGE", 0, 0}, {"STANDARD", 1, 0}, {"LOW", -32768, 0}, {"HIGH", 32767, 0},
              {"MINUS", -1, 0xFFFF}};
  d.nextLayerNr = -32768;
  d.curColor = -1;
  d.curLayer = 32767;
  d.inchesPerUnitBits = rng.pick(kEdgeFloats);
  for (uint32_t type = 0; type <= 255; ++type) {
    standin::EntityFields f;
    f.type = static_cast<uint8_t>(type);
    f.color = static_cast<uint8_t>(rng.pick(std::vector<int>{0, 255, 1, 254, 7}));
    f.layer = rng.pick(kEdgeShorts);
    f.lineStyle = rng.pick(kEdgeShorts);
    f.fillStyle = rng.pick(kEdgeShorts);
    f.lineWidthBits = rng.pick(kEdgeFloats);
    f.font = static_cast<uint16_t>(rng.pick(kEdgeShorts));
    f.stretchBits = rng.pick(kEdgeFloats);
    d.entities.emplace_back(type + 1, f);
    d.selection.push_back(type + 1);
  }
  d.variables = {{"V", ""}, {"VAR", std::string(64, '9')}};
  return d;
}

// Hundreds of layers: negative numbers, numbers that collide with each
// other and with those a renumbering hands out, names alike but for case.
DrawingFile manyLayers(CheckRandom& rng) {
  DrawingFile d;
  d.layers = kMergeStandard;
  for (int k = 0; k < 400; ++k) {
    auto number = static_cast<int16_t>(rng.below(3) == 0 ? -static_cast<int>(rng.below(300))
                                                         : static_cast<int>(rng.below(700)));
    std::string name = "L" + std::to_string(k % 150);
    if (k % 3 == 1) std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    d.layers.push_back({name, number, static_cast<uint16_t>(rng.below(4) == 0 ? 0x80 : 0)});
  }
  d.nextLayerNr = 700;
  d.curLayer = -5;
  for (standin::EntityId id = 1; id <= 200; ++id) {
    standin::EntityFields f;
    f.type = rng.pick(std::vector<uint8_t>{5, 17, 0x81, 1});
    f.layer = d.layers[rng.below(static_cast<uint32_t>(d.layers.size()))].number;
    f.color = static_cast<uint8_t>(rng.below(8));
    d.entities.emplace_back(id, f);
  }
  return d;
}

// Two thousand entities, every one selected, and many variables.
DrawingFile large(uint64_t seed, CheckRandom& rng) {
  DrawingFile mix = generatedDrawing(seed);
  DrawingFile d = mix;
  d.entities.clear();
  d.selection.clear();
  for (standin::EntityId id = 1; id <= 2000; ++id) {
    standin::EntityFields f = mix.entities[rng.below(static_cast<uint32_t>(mix.entities.size()))].second;
    d.entities.emplace_back(id * 3, f);  // ids with gaps
    d.selection.push_back(id * 3);
  }
  for (int k = 0; k < 100; ++k) d.variables["V" + std::to_string(k)] = std::to_string(k);
  return d;
}

// Texts and names at their longest: layer names of 255 characters,
// variable names of 127 and values of 64, all alike but for the last one.
DrawingFile longNames(uint64_t seed) {
  DrawingFile d = generatedDrawing(seed);
  const std::string layerName(standin::xp::kLayerNameText, 'N');
  d.layers = {{"MERGE", 0, 0}, {"STANDARD", 1, 0}, {layerName, 2, 0}, {layerName + "", 3, 0}};
  d.layers[3].name.back() = 'M';
  const std::string varName(standin::xp::kOtherText, 'V');
  d.variables = {{varName, std::string(64, 'x')}, {varName.substr(1) + "W", std::string(64, 'y')}};
  d.selection.clear();
  return d;
}

}  // namespace

std::vector<World> checkWorlds(uint64_t seed, const DrawingFile* given) {
  CheckRandom rng(seed ^ 0x776f726c64ull);
  std::vector<World> worlds;
  if (given != nullptr) worlds.push_back({"given", *given});
  worlds.push_back({"mix", generatedDrawing(seed)});
  worlds.push_back({"empty", emptyDrawing()});
  worlds.push_back({"no-layers", mixWith(seed, {})});
  // One entity on a table of MERGE and STANDARD alone, whose next layer
  // number is at an edge: the last number there is, the first negative
  // one, or none left (0 follows -1).
  DrawingFile one = oneEntity(rng);
  one.nextLayerNr = rng.pick(std::vector<int16_t>{32767, -32768, -1});
  worlds.push_back({"one-entity", one});
  worlds.push_back({"extremes", extremes(rng), true});
  worlds.push_back({"many-layers", manyLayers(rng), true});
  worlds.push_back({"long-names", longNames(seed)});
  worlds.push_back({"large", large(seed, rng), true});
  return worlds;
}

std::vector<WorldRuns> shareRuns(const std::vector<World>& worlds, int runs) {
  std::vector<WorldRuns> out;
  size_t heavy = 0;
  for (const World& w : worlds) heavy += w.heavy ? 1 : 0;
  const size_t light = worlds.size() - heavy;
  const int lightRuns = runs - static_cast<int>(heavy) * kHeavyRuns;
  if (light == 0 || lightRuns < static_cast<int>(light)) {
    // Too few runs to share: one to each world, as far as they go.
    for (size_t w = 0; w < worlds.size() && static_cast<int>(w) < runs; ++w)
      out.push_back({w, static_cast<int>(w), 1});
    if (!out.empty()) out.back().runs += runs - static_cast<int>(out.size());
    return out;
  }
  int first = 0;
  size_t lightSeen = 0;
  for (size_t w = 0; w < worlds.size(); ++w) {
    int n = kHeavyRuns;
    if (!worlds[w].heavy) {
      ++lightSeen;
      n = static_cast<int>(static_cast<size_t>(lightRuns) * lightSeen / light) -
          static_cast<int>(static_cast<size_t>(lightRuns) * (lightSeen - 1) / light);
    }
    out.push_back({w, first, n});
    first += n;
  }
  return out;
}

}  // namespace standin::cli
