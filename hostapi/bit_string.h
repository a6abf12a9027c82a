// Bit strings indexed by a 16-bit number, as FIXLAYER's map keeps them.
//
// A bit is set with one `bts` on the string in memory: the processor finds
// the word from the index itself, so the caller computes neither word nor
// mask (three to four instructions less than `bits[i / 32] |= 1u << i % 32`
// on every entity that a scan moves). The whole string is the asm's operand,
// so the compiler knows which memory changes.
#pragma once

#include <stddef.h>
#include <stdint.h>

template <size_t Words>
[[gnu::always_inline]] inline void setBit(uint32_t (&bits)[Words], uint16_t index) {
  static_assert(Words * 32 >= 65536, "every 16-bit index lies within the string");
  uint32_t at = index;
  asm("btsl %1, %0" : "+m"(bits) : "r"(at) : "cc");
}

template <size_t Words>
[[gnu::always_inline]] inline bool bitOf(const uint32_t (&bits)[Words], uint16_t index) {
  return (bits[index / 32] >> (index % 32) & 1) != 0;
}

template <size_t Words>
inline void clearBit(uint32_t (&bits)[Words], uint16_t index) {
  bits[index / 32] &= ~(uint32_t{1} << (index % 32));
}
