// Reading the short decimals a drawing file is made of ("0.25", "-1.5",
// "12.0") without the general conversion, which costs some hundred
// instructions a number. Exact: a number of at most 7 digits, m / 10^k with
// m < 2^24 and k <= 7, both exact as floats, divided as doubles and rounded
// to a float, is the float nearest to the decimal (a double carries more
// than twice a float's precision and two bits, so the two roundings give
// the one correct rounding).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace standin::cli {

// The float's bits of a JSON number of the form -?digits(.digits)? with at
// most 7 digits in all; none for any other text (left to the general
// conversion).
std::optional<uint32_t> shortDecimalBits(std::string_view number);

}  // namespace standin::cli
