// A number as a person types it at the host's prompt, read as the request
// asks: an integer for the integer kinds, a 32-bit float for the real ones.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

// A decimal or 0x-hexadecimal integer with an optional sign, within 32 bits
// signed; hex without a sign may go up to 0xFFFFFFFF and is taken as its
// bits. nullopt with a reason otherwise.
std::optional<int32_t> readTypedInteger(std::string_view text, std::string* why = nullptr);

// A decimal with an optional point, exponent and sign (+ or -), rounded once to
// the nearest 32-bit float; also "inf", "-inf", "nan" (0x7fc00000), "-nan"
// and "nan:0x" followed by a NaN's 8 hex digits. The float's bits, or
// nullopt with a reason.
std::optional<uint32_t> readTypedReal(std::string_view text, std::string* why = nullptr);

// Whether a request of this kind stores a number the host reads from what
// was typed, and if so the 4 bytes it stores.
bool requestTakesInteger(int32_t requestKind);  // integer, colour, layer, line or fill style
bool requestTakesReal(int32_t requestKind);     // real, distance
bool requestTakesNumber(int32_t requestKind);
std::optional<uint32_t> readTypedFor(int32_t requestKind, std::string_view text,
                                     std::string* why = nullptr);

}  // namespace standin
