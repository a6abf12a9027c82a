/*
 * Turns a prompt list into the text the host shows. formatList fetches the text through readText
 * and, if it holds a placeholder, passes the bits at the FmtArg's value address to formatFloat. An
 * argument it cannot show is reported in problem, with a question mark in the value's place.
 */
#include "standin/operations/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace standin {

std::string readText(const char* p, size_t limit, bool* terminated) {
  if (p == nullptr) {
    if (terminated) *terminated = true;
    return {};
  }
  size_t n = strnlen(p, limit);
  // Without a NUL in the first limit bytes, n equals limit and the text is cut there.
  if (terminated) *terminated = n < limit;
  return std::string(p, n);
}

std::string formatFloat(uint32_t bits, uint8_t decimals) {
  float v;
  std::memcpy(&v, &bits, sizeof v);
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Inf" : "Inf";
  if (decimals == xp::kDecimalsNone) {
    char buf[64];
    // v stays a float, so 0.1f gives 0.1; widened to double it would give 0.10000000149011612.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general);
    return std::string(buf, r.ptr);
  }
  // Up to 254 decimals of a value up to 3.4e38: never more than ~300 bytes.
  std::vector<char> buf(512);
  int n = std::snprintf(buf.data(), buf.size(), "%.*f", static_cast<int>(decimals),
                        static_cast<double>(v));
  return std::string(buf.data(), static_cast<size_t>(std::max(n, 0)));
}

FormattedList formatList(const xp::PromptList* list) {
  FormattedList out;
  if (list == nullptr) {
    out.problem = "no prompt list";
    return out;
  }
  out.text = readText(list->text, kLongestText);
  size_t at = out.text.find(xp::kPlaceholder);
  if (at == std::string::npos) {
    out.shown = out.text;
    return out;
  }
  xp::FmtArg arg;
  // Read only after a placeholder is found: a list without one needs no FmtArg.
  std::memcpy(&arg, reinterpret_cast<const uint8_t*>(list) + xp::kPromptFirstArg, sizeof arg);
  out.arg = arg;
  std::string value;
  if (arg.valType != xp::kValFloat32) {
    out.problem =
        "an FmtArg of value type " + std::to_string(arg.valType) + ", not 5 (32-bit float)";
    value.assign(1, '?');
  } else if (arg.valueAdr == nullptr) {
    out.problem = "an FmtArg without a value address";
    value.assign(1, '?');
  } else {
    // Another format code is only noted; the value is still shown.
    if (arg.fmtCode != xp::kFmtValue && arg.fmtCode != xp::kFmtDrawingUnit)
      out.problem =
          "an FmtArg of format code " + std::to_string(arg.fmtCode) + ", neither 9 nor 15";
    uint32_t bits;
    std::memcpy(&bits, arg.valueAdr, sizeof bits);
    value = formatFloat(bits, arg.decimals);
    out.value = bits;
  }
  // Scans the original text, never the inserted value; with 2.5, "!01 x !01" becomes "2.5 x 2.5".
  for (size_t i = 0; i < out.text.size();) {
    if (out.text.compare(i, 3, xp::kPlaceholder) == 0) {
      out.shown += value;
      i += 3;
    } else {
      out.shown += out.text[i++];
    }
  }
  return out;
}

}  // namespace standin
