#include "standin/drawing/written_entity.h"

#include <limits>
#include <optional>
#include <string_view>

#include "standin/drawing/float_text.h"
#include "standin/drawing/short_decimal.h"

namespace standin::cli {

namespace {

// The text at `p` is `text`: the byte after it, or nullptr.
template <size_t N>
const char* literal(const char* p, const char* end, const char (&text)[N]) {
  constexpr size_t n = N - 1;
  if (static_cast<size_t>(end - p) < n) return nullptr;
  // Compared here, byte for byte, where the compiler knows every byte:
  // memcmp would be a call for each key.
  for (size_t i = 0; i < n; ++i)
    if (p[i] != text[i]) return nullptr;
  return p + n;
}

// The decimal digit at `p`, or a value above 9.
unsigned digit(const char* p) { return static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0'; }

// JSON's digits of an integer part: "0", or digits that do not start with
// 0; at most `most` of them. nullptr for none, too many, or a leading 0.
template <typename U>
const char* digitsAt(const char* p, const char* end, int most, U* value) {
  const char* first = p;
  U v = 0;
  for (unsigned d; p < end && (d = digit(p)) <= 9; ++p) {
    if (p - first == most) return nullptr;
    v = static_cast<U>(v * 10 + d);
  }
  if (p == first || (p - first > 1 && *first == '0')) return nullptr;
  *value = v;
  return p;
}

// An integer field: an optional minus, digits, within the field's type.
template <typename T>
const char* integerAt(const char* p, const char* end, T* out) {
  bool minus = p < end && *p == '-';
  uint32_t v = 0;
  if (!(p = digitsAt(p + minus, end, 9, &v))) return nullptr;
  int64_t value = minus ? -int64_t{v} : int64_t{v};
  if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
    return nullptr;
  *out = static_cast<T>(value);
  return p;
}

// An id: 1 to 4294967295.
const char* idAt(const char* p, const char* end, standin::EntityId* out) {
  uint64_t v = 0;
  if (!(p = digitsAt(p, end, 10, &v)) || v == 0 || v > std::numeric_limits<EntityId>::max())
    return nullptr;
  *out = static_cast<standin::EntityId>(v);
  return p;
}

// A float field: a JSON number of at most 32 characters whose exponent, if
// any, has one or two digits (so that none is beyond a double, which the JSON
// reader refuses), read as the drawing reader reads a number.
const char* floatAt(const char* p, const char* end, uint32_t* out) {
  const char* first = p;
  p += p < end && *p == '-';
  uint32_t integerPart = 0;
  if (!(p = digitsAt(p, end, 32, &integerPart))) return nullptr;
  if (p < end && *p == '.') {
    const char* fraction = ++p;
    while (p < end && digit(p) <= 9) ++p;
    if (p == fraction) return nullptr;
  }
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    p += p < end && (*p == '+' || *p == '-');
    const char* exponent = p;
    while (p < end && digit(p) <= 9) ++p;
    if (p == exponent || p - exponent > 2) return nullptr;
  }
  if (p - first > 32) return nullptr;
  std::string_view text(first, static_cast<size_t>(p - first));
  std::optional<uint32_t> bits = shortDecimalBits(text);
  if (!bits) bits = parseFloatText(text);
  if (!bits) return nullptr;
  *out = *bits;
  return p;
}

template <standin::xp::FieldKind kind, typename T>
const char* fieldAt(const char* p, const char* end, T* out) {
  if constexpr (kind == standin::xp::FieldKind::Float)
    return floatAt(p, end, out);
  else
    return integerAt(p, end, out);
}

}  // namespace

const char* readWrittenEntity(const char* p, const char* end, standin::EntityId* id,
                              standin::EntityFields* fields) {
  if (!(p = literal(p, end, "{\"id\": ")) || !(p = idAt(p, end, id))) return nullptr;
#define STANDIN_ENTITY_DIRECT(Id, name, member, offset, Storage, kind, initial) \
  if (!(p = literal(p, end, ", \"" #name "\": ")) ||                          \
      !(p = fieldAt<standin::xp::FieldKind::kind>(p, end, &fields->member)))  \
    return nullptr;
  STANDIN_ENTITY_FIELDS(STANDIN_ENTITY_DIRECT)
#undef STANDIN_ENTITY_DIRECT
  return literal(p, end, "}");
}

}  // namespace standin::cli
