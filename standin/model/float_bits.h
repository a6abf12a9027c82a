// The bits of 32-bit words as the host reads and writes them: the fields of
// a float kept as its bits, and a word's hexadecimal text.
#pragma once

#include <cstdint>
#include <string>

#include "standin/model/hex_digits.h"

namespace standin {

constexpr uint32_t kFloatSignBit = 0x80000000;
constexpr uint32_t kFloatExponentMask = 0x7f800000;
constexpr uint32_t kFloatMantissaMask = 0x007fffff;

// Neither infinite nor a NaN: the exponent is not all ones.
constexpr bool isFiniteBits(uint32_t bits) {
  return (bits & kFloatExponentMask) != kFloatExponentMask;
}
constexpr bool isNanBits(uint32_t bits) {
  return !isFiniteBits(bits) && (bits & kFloatMantissaMask) != 0;
}

// "0x" and the lower-case hex digits of the value, padded with zeros to at
// least `digits` of them.
inline std::string hex(uint32_t value, int digits = 0) {
  char reversed[8];
  int n = 0;
  do {
    reversed[n++] = kHexLower[value & 15];
    value >>= 4;
  } while (value != 0);
  std::string out = "0x";
  for (int pad = n; pad < digits; ++pad) out += '0';
  while (n > 0) out += reversed[--n];
  return out;
}

}  // namespace standin
