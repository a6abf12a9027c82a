// Hexadecimal digits, written and read: the one table of them. Each text
// form keeps its own case (the host's words and file keys in lower case,
// the \xHH of shown bytes in upper case); the digits are these.
#pragma once

namespace standin {

inline constexpr char kHexLower[] = "0123456789abcdef";
inline constexpr char kHexUpper[] = "0123456789ABCDEF";

// A digit's value, in either case; -1 for a character that is none.
constexpr int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace standin
