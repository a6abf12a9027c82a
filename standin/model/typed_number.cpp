#include "standin/model/typed_number.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "standin/model/float_bits.h"
#include "standin/interface/host_records.h"
#include "standin/model/request_kinds.h"

namespace standin {

namespace {
template <typename T>
std::optional<T> fail(std::string* why, const char* reason) {
  if (why) *why = reason;
  return std::nullopt;
}
}  // namespace

std::optional<int32_t> readTypedInteger(std::string_view text, std::string* why) {
  bool negative = false, signed_ = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    signed_ = true;
    text.remove_prefix(1);
  }
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex) text.remove_prefix(2);
  if (text.empty() || text[0] == '-' || text[0] == '+') return fail<int32_t>(why, "not an integer");
  uint64_t magnitude = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), magnitude, hex ? 16 : 10);
  if (r.ptr != text.data() + text.size() ||
      (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
    return fail<int32_t>(why, "not an integer");
  bool fits = r.ec == std::errc() &&
              (negative ? magnitude <= 0x80000000ull
                        : magnitude <= (hex && !signed_ ? 0xffffffffull : 0x7fffffffull));
  if (!fits) return fail<int32_t>(why, "out of the range of a 32-bit integer");
  uint32_t bits = static_cast<uint32_t>(magnitude);
  return static_cast<int32_t>(negative ? 0u - bits : bits);
}

std::optional<uint32_t> readTypedReal(std::string_view text, std::string* why) {
  if (text == "inf") return kFloatExponentMask;
  if (text == "-inf") return kFloatSignBit | kFloatExponentMask;
  if (text == "nan") return 0x7fc00000u;
  if (text == "-nan") return 0xffc00000u;
  if (text.substr(0, 4) == "nan:") {
    const char* form = "a NaN is written nan:0x followed by its 8 hex digits";
    std::string_view digits = text.substr(4);
    if (digits.substr(0, 2) != "0x" || digits.size() != 10) return fail<uint32_t>(why, form);
    uint32_t bits = 0;
    auto r = std::from_chars(digits.data() + 2, digits.data() + digits.size(), bits, 16);
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size())
      return fail<uint32_t>(why, form);
    if (!isNanBits(bits)) return fail<uint32_t>(why, "these bits are no NaN");
    return bits;
  }
  if (text.empty()) return fail<uint32_t>(why, "no number");
  // Only the decimal forms: from_chars would also take "infinity" and hex.
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
      return fail<uint32_t>(why, "not a number");
  // A plus sign, as a person may type it, is the number itself (from_chars
  // takes no plus); one sign only.
  if (text[0] == '+') {
    text.remove_prefix(1);
    if (text.empty() || text[0] == '+' || text[0] == '-')
      return fail<uint32_t>(why, "not a number");
  }
  // Read as a float directly: through a double the value would be rounded twice.
  float value = 0;
  auto r =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range && r.ptr == text.data() + text.size()) {
    // Below the smallest float a decimal rounds to the nearest one, a
    // subnormal or a signed zero, as the host reads it; only a value beyond
    // the largest is refused. strtof rounds once, and the text holds only
    // the characters above, read in the C locale the tool runs in.
    float tiny = std::strtof(std::string(text).c_str(), nullptr);
    if (!(std::fabs(tiny) < 1.0f)) return fail<uint32_t>(why, "out of the range of a 32-bit float");
    value = tiny;
    r.ec = std::errc();
  }
  if (r.ec != std::errc() || r.ptr != text.data() + text.size())
    return fail<uint32_t>(why, "not a number");
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

bool requestTakesInteger(int32_t requestKind) {
  return requestTakes(requestKind) == RequestTakes::Integer;
}

bool requestTakesReal(int32_t requestKind) {
  return requestTakes(requestKind) == RequestTakes::Real;
}

bool requestTakesNumber(int32_t requestKind) {
  return requestTakesInteger(requestKind) || requestTakesReal(requestKind);
}

std::optional<uint32_t> readTypedFor(int32_t requestKind, std::string_view text, std::string* why) {
  if (requestTakesReal(requestKind)) return readTypedReal(text, why);
  if (!requestTakesNumber(requestKind)) return fail<uint32_t>(why, "the request takes no number");
  std::optional<int32_t> value = readTypedInteger(text, why);
  if (!value) return std::nullopt;
  return static_cast<uint32_t>(*value);
}

}  // namespace standin
