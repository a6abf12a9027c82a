// Reading and writing single fields of host records.
//
// The host hands out plain byte addresses; its records are packed and some
// fields are not aligned (an entity's stretch sits at offset 42). Every access
// goes through memcpy of exactly the field's width, so nothing is read or
// written past the field and no misaligned load is ever made. The rules that
// every command keeps live here, once:
//   - 8-bit fields widen to 32 bits without sign, 16-bit fields with sign;
//   - a store writes the low bits of a 32-bit value at the field's own width;
//   - a float moves as its 32 bits, never through a floating-point register,
//     so NaN payloads, infinities and -0 arrive exactly as answered.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "hostapi/records.h"

// A field of a host record: where it lies and how wide it is.
struct U8Field {
  uint32_t offset;
};
struct I16Field {
  uint32_t offset;
};
struct U16Field {
  uint32_t offset;
};
struct F32Field {
  uint32_t offset;
};
struct I32Field {
  uint32_t offset;
};

namespace ent {
constexpr U8Field type{offsetof(EntityRec, type)};
constexpr U8Field color{offsetof(EntityRec, color)};
constexpr I16Field layer{offsetof(EntityRec, layer)};
constexpr I16Field lineStyle{offsetof(EntityRec, lineStyle)};
constexpr I16Field fillStyle{offsetof(EntityRec, fillStyle)};
constexpr F32Field lineWidth{offsetof(EntityRec, lineWidth)};
constexpr U16Field font{offsetof(EntityRec, font)};
constexpr F32Field stretch{offsetof(EntityRec, stretch)};
}  // namespace ent

namespace hdr {
constexpr I16Field curColor{offsetof(HeaderRec, curColor)};
constexpr I16Field curLayer{offsetof(HeaderRec, curLayer)};
constexpr F32Field inchesPerUnit{offsetof(HeaderRec, inchesPerUnit)};
}  // namespace hdr

namespace lyr {
constexpr I16Field nextLayerNr{offsetof(LayerBlock, nextLayerNr)};
constexpr I32Field recLen{offsetof(LayerRec, recLen)};
constexpr I16Field layerNr{offsetof(LayerRec, layerNr)};
constexpr U16Field layerFlags{offsetof(LayerRec, layerFlags)};
constexpr uint32_t name = offsetof(LayerRec, name);
constexpr uint32_t firstRecord = sizeof(LayerBlock);
}  // namespace lyr

inline const unsigned char* fieldAt(const void* rec, uint32_t offset) {
  return static_cast<const unsigned char*>(rec) + offset;
}
inline unsigned char* fieldAt(void* rec, uint32_t offset) {
  return static_cast<unsigned char*>(rec) + offset;
}

// Widened reads.
inline int32_t widen(const void* rec, U8Field f) {
  uint8_t v;
  memcpy(&v, fieldAt(rec, f.offset), sizeof v);
  return static_cast<int32_t>(v);
}
inline int32_t widen(const void* rec, I16Field f) {
  int16_t v;
  memcpy(&v, fieldAt(rec, f.offset), sizeof v);
  return static_cast<int32_t>(v);
}
inline int32_t widen(const void* rec, U16Field f) {
  uint16_t v;
  memcpy(&v, fieldAt(rec, f.offset), sizeof v);
  return static_cast<int32_t>(v);
}
inline int32_t widen(const void* rec, I32Field f) {
  int32_t v;
  memcpy(&v, fieldAt(rec, f.offset), sizeof v);
  return v;
}

// Stores of the low bits at the field's width.
inline void storeLow(void* rec, I16Field f, int32_t value) {
  uint16_t v = static_cast<uint16_t>(static_cast<uint32_t>(value));
  memcpy(fieldAt(rec, f.offset), &v, sizeof v);
}
inline void storeLow(void* rec, U16Field f, int32_t value) {
  uint16_t v = static_cast<uint16_t>(static_cast<uint32_t>(value));
  memcpy(fieldAt(rec, f.offset), &v, sizeof v);
}

// Floats as bits.
inline uint32_t floatBits(const void* rec, F32Field f) {
  uint32_t v;
  memcpy(&v, fieldAt(rec, f.offset), sizeof v);
  return v;
}
inline void storeFloatBits(void* rec, F32Field f, const float* answer) {
  memcpy(fieldAt(rec, f.offset), answer, sizeof(float));
}
inline void copyFloatBits(float* answer, const void* rec, F32Field f) {
  memcpy(answer, fieldAt(rec, f.offset), sizeof(float));
}
// A float field compared as a number (NaN equals nothing, -0 equals 0).
inline bool floatEquals(const void* rec, F32Field f, const float* value) {
  float v;
  memcpy(&v, fieldAt(rec, f.offset), sizeof v);
  return v == *value;
}
