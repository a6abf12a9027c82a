/*
 * Builds printable text byte by byte; quotes and backslashes are tested first because the last
 * branch would pass them unescaped.
 */
#include "standin/model/byte_text.h"

#include "standin/model/hex_digits.h"

namespace standin {

std::string escapeBytes(const std::string& bytes, bool quoteMarks) {
  std::string out;
  for (char ch : bytes) {
    // Unsigned, so that c >> 4 stays within 0 to 15 for bytes above 0x7f.
    unsigned char c = static_cast<unsigned char>(ch);
    if (quoteMarks && (c == '"' || c == '\\')) {
      out += '\\';
      out += ch;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == 0) {
      out += "\\0";
    } else if (c < 0x20 || c >= 0x7f) {
      out += "\\x";
      out += kHexUpper[c >> 4];
      out += kHexUpper[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace standin
