#include "standin/drawing/shown_text.h"

#include "standin/model/byte_text.h"

namespace standin::cli {

std::string showText(const std::string& bytes) {
  return "\"" + standin::escapeBytes(bytes, true) + "\"";
}

std::string visibleBytes(const std::string& text) { return standin::escapeBytes(text, false); }

}  // namespace standin::cli
