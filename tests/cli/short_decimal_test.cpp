// The drawing reader's short path for decimals must give the very float the
// general conversion gives (std::from_chars, correctly rounded), and must
// leave every other text to it.
#include "standin/drawing/short_decimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

uint32_t referenceBits(const std::string& text) {
  float f = 0;
  std::from_chars(text.data(), text.data() + text.size(), f);
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// The decimal of `digits` digits with value m and the point `fraction`
// digits from the right (none when 0), as JSON writes it.
std::string decimal(bool minus, uint32_t m, int digits, int fraction) {
  std::string d = std::to_string(m);
  d.insert(0, static_cast<size_t>(digits) - d.size(), '0');
  if (fraction > 0) d.insert(d.size() - static_cast<size_t>(fraction), ".");
  if (d[0] == '0' && d.size() > 1 && d[1] != '.') return "";  // no leading zeros in JSON
  return (minus ? "-" : "") + d;
}

TEST(ShortDecimal, GivesTheCorrectlyRoundedFloat) {
  size_t checked = 0;
  auto check = [&checked](const std::string& text) {
    if (text.empty()) return;
    std::optional<uint32_t> bits = standin::cli::shortDecimalBits(text);
    ASSERT_TRUE(bits.has_value()) << text;
    ASSERT_EQ(*bits, referenceBits(text)) << text;
    ++checked;
  };
  // Every decimal of up to 3 digits, the point anywhere, with either sign.
  for (int digits = 1; digits <= 3; ++digits)
    for (uint32_t m = 0; m < 1000 && std::to_string(m).size() <= static_cast<size_t>(digits); ++m)
      for (int fraction = 0; fraction < digits; ++fraction)
        for (bool minus : {false, true}) check(decimal(minus, m, digits, fraction));
  // 4 to 7 digits, up to where the float's spacing comes near the
  // decimal's: a spread of values, the point anywhere.
  uint32_t x = 12345;
  for (int digits = 4; digits <= 7; ++digits) {
    uint32_t limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;
    for (int i = 0; i < 2000; ++i) {
      x = x * 1103515245u + 12345u;
      for (int fraction = 0; fraction < digits; ++fraction)
        check(decimal(i % 2 == 1, x % limit, digits, fraction));
    }
  }
  EXPECT_GT(checked, 40000u);
}

TEST(ShortDecimal, LeavesOtherTextsToTheGeneralConversion) {
  for (const char* text : {"12345678", "1.2345678", "1e5", "1.5E-3", "", "-", "1.", ".5", "inf",
                           "nan:0x7fc00000", "0x10", "1.2.3", "+1"})
    EXPECT_FALSE(standin::cli::shortDecimalBits(text).has_value()) << text;
}

}  // namespace
