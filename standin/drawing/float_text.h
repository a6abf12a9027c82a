// Exact text for 32-bit floats, the same in every build and locale.
//
// A finite value is written as the shortest decimal that reads back to the
// same bits, always with a point or an exponent ("1.0", "-0.0", "0.35",
// "1e+20"). The values that have no decimal are written as words: "inf",
// "-inf", and "nan:0x7fc00001" (the NaN's own bits, payload and sign kept).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "standin/model/float_bits.h"

namespace standin::cli {

// The host's own: the tool shows words and float bits as the host does.
using standin::hex;
using standin::isFiniteBits;

std::string formatFloatBits(uint32_t bits);

// Reads what formatFloatBits writes, and also "nan" (0x7fc00000), "-nan"
// and any decimal. nullopt with a reason when the text is no float or out
// of a float's range.
std::optional<uint32_t> parseFloatText(std::string_view text, std::string* why = nullptr);

// A decimal or 0x-hexadecimal integer, with an optional minus sign on a
// decimal; nullopt when the text is not one or does not fit 64 bits.
std::optional<int64_t> parseIntegerText(std::string_view text);

}  // namespace standin::cli
