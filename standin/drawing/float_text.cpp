#include "standin/drawing/float_text.h"

#include <charconv>
#include <cstring>
#include <system_error>

#include "standin/model/typed_number.h"

namespace standin::cli {

std::string formatFloatBits(uint32_t bits) {
  if (standin::isNanBits(bits)) return "nan:" + hex(bits, 8);
  if (!isFiniteBits(bits)) return (bits & standin::kFloatSignBit) ? "-inf" : "inf";
  float value;
  std::memcpy(&value, &bits, sizeof value);
  char buffer[48];
  // Shortest round trip: to_chars without a precision never consults the locale.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

// The host's own reading of a typed real: the tool reads floats as the host does.
std::optional<uint32_t> parseFloatText(std::string_view text, std::string* why) {
  return standin::readTypedReal(text, why);
}

std::optional<int64_t> parseIntegerText(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  int64_t value = 0;
  std::from_chars_result r;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    uint64_t u = 0;
    r = std::from_chars(first + 2, last, u, 16);
    if (r.ec != std::errc() || r.ptr != last || u > 0x7fffffffffffffffull) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  r = std::from_chars(first, last, value, 10);
  if (r.ec != std::errc() || r.ptr != last) return std::nullopt;
  return value;
}

}  // namespace standin::cli
