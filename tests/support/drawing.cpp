/*
 * Builds entities and scripted answers, and predicts what a record's bytes must be after a
 * command. A test adds the built fields to the host and copies the record's bytes before the run;
 * withFields() then lays the expected fields over that copy for comparison with the record
 * afterwards. Stretch and line width travel as 32-bit patterns, so no float conversion can disturb
 * a NaN payload or the sign of zero.
 */
#include "support/drawing.h"

#include <cstdio>
#include <cstring>

#include "hostapi/records.h"

namespace orvel_test {

uint32_t bitsOf(float value) {
  // memcpy reads the representation without breaking the aliasing rules; 1.0f gives 0x3f800000,
  // the default stretch of text().
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float floatOf(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

EntityFields text(uint16_t font, uint32_t stretchBits) {
  EntityFields f;
  f.type = ENT_TEXT;
  f.font = font;
  f.stretchBits = stretchBits;
  return f;
}

EntityFields note() {
  EntityFields f;
  f.type = ENT_NOTE;
  return f;
}

EntityFields mpoly(int16_t layer) {
  EntityFields f;
  f.type = ENT_MPOLY;
  f.layer = layer;
  return f;
}

EntityFields line(uint8_t color, int16_t layer, int16_t lineStyle, int16_t fillStyle) {
  EntityFields f;
  f.type = 1;
  f.color = color;
  f.layer = layer;
  f.lineStyle = lineStyle;
  f.fillStyle = fillStyle;
  return f;
}

std::vector<EntityId> addEntities(standin::Host& host, const std::vector<EntityFields>& entities) {
  std::vector<EntityId> ids;
  for (const EntityFields& f : entities) ids.push_back(host.addEntity(f));
  return ids;
}

template <typename T>
static void put(EntityBytes& bytes, size_t offset, T value) {
  // Writes as many bytes as T has, so the value must have the record field's exact width; a wider
  // one would spill into the next field. memcpy also works at unaligned offsets.
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Takes the bytes by value, so the caller's copy stays as it was and can serve again.
EntityBytes withFields(EntityBytes bytes, const EntityFields& f) {
  put(bytes, offsetof(EntityRec, type), f.type);
  put(bytes, offsetof(EntityRec, color), f.color);
  put(bytes, offsetof(EntityRec, layer), f.layer);
  put(bytes, offsetof(EntityRec, lineStyle), f.lineStyle);
  put(bytes, offsetof(EntityRec, fillStyle), f.fillStyle);
  put(bytes, offsetof(EntityRec, lineWidth), f.lineWidthBits);
  put(bytes, offsetof(EntityRec, font), f.font);
  put(bytes, offsetof(EntityRec, stretch), f.stretchBits);
  return bytes;
}

namespace ans {
Answer integer(int32_t value) { return Answer::integerValue(value); }
Answer real(float value) { return Answer::realFromBits(bitsOf(value)); }
Answer bits(uint32_t floatBits) { return Answer::realFromBits(floatBits); }
Answer text(std::string value) { return Answer::textValue(std::move(value)); }
Answer raw(std::string bytes) { return Answer::rawBytes(std::move(bytes)); }
Answer pick(EntityId id) { return Answer::pickEntity(id); }
Answer pickNothing() { return Answer::pickNothing(); }
Answer select(std::vector<EntityId> ids) { return Answer::select(std::move(ids)); }
Answer cancel(int32_t flag) { return Answer::cancel(flag); }
Answer color(int32_t result, std::optional<int16_t> curColorAfter) {
  return Answer::color(result, curColorAfter);
}
}  // namespace ans

}  // namespace orvel_test

namespace standin {
// Has to be in the namespace of EntityFields, where GoogleTest finds it by argument-dependent
// lookup.
void PrintTo(const EntityFields& f, std::ostream* os) {
  char buf[160];
  std::snprintf(buf, sizeof buf,
                "{type %u color %u layer %d lineStyle %d fillStyle %d lineWidth 0x%08x font %u "
                "stretch 0x%08x}",
                unsigned(f.type), unsigned(f.color), int(f.layer), int(f.lineStyle),
                int(f.fillStyle), unsigned(f.lineWidthBits), unsigned(f.font),
                unsigned(f.stretchBits));
  *os << buf;
}
void PrintTo(const LayerSpec& l, std::ostream* os) {
  *os << "{\"" << l.name << "\" " << l.number << " flags 0x" << std::hex << l.flags << std::dec
      << "}";
}
}  // namespace standin
