#include "standin/drawing/short_decimal.h"

#include <cstring>

namespace standin::cli {

std::optional<uint32_t> shortDecimalBits(std::string_view text) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
  size_t i = 0;
  bool minus = !text.empty() && text[0] == '-';
  i += minus;
  uint32_t m = 0;
  int digits = 0, fraction = -1;  // fraction: digits after the point, -1 without one
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      if (++digits > 7) return std::nullopt;
      m = m * 10 + static_cast<uint32_t>(c - '0');
      fraction += fraction >= 0;
    } else if (c == '.' && fraction < 0 && digits > 0) {
      fraction = 0;
    } else {
      return std::nullopt;  // an exponent, or no number
    }
  }
  if (digits == 0 || fraction == 0) return std::nullopt;
  double value = static_cast<double>(m) / kPowers[fraction < 0 ? 0 : fraction];
  float f = static_cast<float>(minus ? -value : value);
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

}  // namespace standin::cli
