#include "standin/drawing/utf8_bytes.h"

namespace standin::cli {

size_t utf8Length(std::string_view s) {
  auto at = [&](size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
  auto tail = [&](size_t i, unsigned lo = 0x80, unsigned hi = 0xbf) {
    return at(i) >= lo && at(i) <= hi;
  };
  unsigned c = at(0);
  if (c >= 0xc2 && c <= 0xdf) return tail(1) ? 2 : 0;
  if (c == 0xe0) return tail(1, 0xa0) && tail(2) ? 3 : 0;
  if ((c >= 0xe1 && c <= 0xec) || c == 0xee || c == 0xef) return tail(1) && tail(2) ? 3 : 0;
  if (c == 0xed) return tail(1, 0x80, 0x9f) && tail(2) ? 3 : 0;
  if (c == 0xf0) return tail(1, 0x90) && tail(2) && tail(3) ? 4 : 0;
  if (c >= 0xf1 && c <= 0xf3) return tail(1) && tail(2) && tail(3) ? 4 : 0;
  if (c == 0xf4) return tail(1, 0x80, 0x8f) && tail(2) && tail(3) ? 4 : 0;
  return 0;
}

Utf8Fault bytesOfUtf8(std::string_view s, std::string* out, size_t* at, size_t* characters) {
  out->clear();
  out->reserve(s.size());
  size_t count = 0;
  for (size_t i = 0; i < s.size(); ++i, ++count) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out->push_back(static_cast<char>(c));
      continue;
    }
    size_t length = utf8Length(s.substr(i));
    if (length == 0 || length != 2 || c > 0xc3) {
      *at = i;
      *characters = count;
      return length == 0 ? Utf8Fault::NotUtf8 : Utf8Fault::AboveFF;
    }
    out->push_back(static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(s[++i]) & 0x3f)));
  }
  return Utf8Fault::None;
}

const char* utf8FaultWords(Utf8Fault fault) {
  switch (fault) {
    case Utf8Fault::NotUtf8:
      return "not valid UTF-8";
    case Utf8Fault::AboveFF:
      return "a character above U+00FF";
    case Utf8Fault::None:
      break;
  }
  return "";
}

}  // namespace standin::cli
