#include "standin/drawing/json_text.h"

#include "standin/model/hex_digits.h"

namespace standin::cli {

void appendJsonString(std::string& out, std::string_view bytes) {
  out += '"';
  for (char ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c >= 0x7f) {
          out += "\\u00";
          out += standin::kHexLower[c >> 4];
          out += standin::kHexLower[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

}  // namespace standin::cli
