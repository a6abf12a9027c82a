// How the host writes a prompt list's text: each "!01" replaced by the value
// that the FmtArg after the text describes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "standin/model/byte_text.h"
#include "standin/interface/host_records.h"

namespace standin {

// The longest text the host reads from the plug-in in one piece.
constexpr size_t kLongestText = 64 * 1024;

// A NUL-terminated text read at most `limit` bytes far; `terminated` tells
// whether the NUL came within them.
std::string readText(const char* p, size_t limit, bool* terminated = nullptr);

// A 32-bit float: decimals 0xFF gives the shortest plain form ("1", "2.5"),
// any other number that many decimals.
std::string formatFloat(uint32_t bits, uint8_t decimals);

struct FormattedList {
  std::string text;               // the list's own text
  std::optional<xp::FmtArg> arg;  // when the text has "!01"
  std::string shown;              // "!01" replaced
  std::optional<uint32_t> value;  // the float shown in its place, as its bits
  std::string problem;            // an FmtArg the host cannot show
};
FormattedList formatList(const xp::PromptList* list);

}  // namespace standin
