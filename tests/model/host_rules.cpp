/*
 * Computes what the host itself contributes to a command's result, so that the model can predict
 * it from bytes alone. apply() renders GVD's value and STRFACT's prompt here, stores name answers
 * in the plug-in's buffers, and looks up and adds layers for ADDLAYER. Both layer functions walk
 * the same chain: records from firstRecord on, each starting with its 32-bit length, ended by a
 * length of 0. hostAddLayer does not look for an equal name, so the caller must ask hostLayerNr
 * first.
 */
#include "model/host_rules.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>

#include "model/model.h"

namespace orvel_model {

// The stand-in's documented rule: NaN, Inf and -Inf by name; decimals 0xFF
// the shortest plain form that reads back as the same float ("1", "2.5");
// any other decimals byte that many decimals after the point.
std::string formatValue(uint32_t floatBits, uint8_t decimals) {
  float f = asFloat(floatBits);
  if (f != f) return "NaN";
  if (f == std::numeric_limits<float>::infinity()) return "Inf";
  if (f == -std::numeric_limits<float>::infinity()) return "-Inf";
  if (decimals == 0xFF) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::general);
    return std::string(buf, r.ptr);
  }
  // At most 254 decimals get here; with a sign, 39 digits and the point that makes 295 characters,
  // so n stays below 512.
  std::vector<char> buf(512);
  int n = std::snprintf(buf.data(), buf.size(), "%.*f", static_cast<int>(decimals),
                        static_cast<double>(f));
  return std::string(buf.data(), static_cast<size_t>(n));
}

void storeTextAnswer(uint8_t* buffer, size_t bufferSize, size_t limit,
                     const standin::Answer& answer) {
  if (answer.kind == standin::Answer::Kind::RawBytes) {
    std::memcpy(buffer, answer.text.data(), std::min(answer.text.size(), bufferSize));
    return;
  }
  // The limit excludes the NUL, so bufferSize must be at least limit + 1: with 127, a
  // 300-character text keeps 127 and the NUL lands in buffer[127]. Later bytes keep their old
  // content.
  size_t n = std::min(answer.text.size(), limit);
  std::memcpy(buffer, answer.text.data(), n);
  buffer[n] = 0;
}

int32_t hostLayerNr(const std::vector<uint8_t>& block, const std::string& name) {
  size_t pos = blk_off::firstRecord;
  while (pos + 4 <= block.size()) {
    int32_t len = getI32(block.data(), pos);
    if (len == 0) break;
    if (std::strcmp(reinterpret_cast<const char*>(block.data() + pos + blk_off::name),
                    name.c_str()) == 0)
      return getI16(block.data(), pos + blk_off::layerNr);
    pos += static_cast<size_t>(len);
  }
  return 0;
}

void hostAddLayer(ExpectedState& d, const std::string& name) {
  if (name.empty()) return;
  std::vector<uint8_t>& block = d.layerBlock;
  size_t end = blk_off::firstRecord;
  std::set<int> held;
  while (end + 4 <= block.size()) {
    int32_t len = getI32(block.data(), end);
    if (len == 0) break;
    held.insert(getI16(block.data(), end + blk_off::layerNr));
    end += static_cast<size_t>(len);
  }
  int next = getI16(block.data(), blk_off::nextLayerNr);
  // Starting below 2 would hand out 0 or 1, the numbers FIXLAYER gives MERGE and STANDARD.
  if (next < 2) next = 256;
  int number = -1;
  for (int tried = 0; tried < 32768 && number < 0; ++tried) {
    int n = next + tried;
    // From next = 999 the search runs to 32767, goes on at 256 and stops when it is back at 999.
    if (n > 32767) n = 256 + (n - 32768);
    if (n >= next && tried > 0 && n == next) break;
    if (!held.count(n)) number = n;
  }
  if (number < 0) return;
  std::vector<uint8_t> out(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(end));
  putU16(out.data(), blk_off::nextLayerNr, static_cast<uint16_t>(number == 32767 ? 256 : number + 1));
  // Rounds the record up to a multiple of 4: a four-letter name needs 10 + 4 + 1 = 15 bytes and
  // gets 16.
  size_t len = (blk_off::name + name.size() + 1 + 3) & ~size_t{3};
  size_t at = out.size();
  out.resize(at + len, 0);
  putU32(out.data(), at + blk_off::recLen, static_cast<uint32_t>(len));
  putU16(out.data(), at + blk_off::layerNr, static_cast<uint16_t>(number));
  putU16(out.data(), at + blk_off::layerFlags, 0);
  std::memcpy(out.data() + at + blk_off::name, name.data(), name.size());
  // The record's own host bytes hold whatever the host fills them with.
  for (size_t i = at + 8; i < at + blk_off::name; ++i) d.blockBytesFromHost.push_back(i);
  for (size_t i = at + blk_off::name + name.size() + 1; i < at + len; ++i)
    d.blockBytesFromHost.push_back(i);
  out.resize(out.size() + 4, 0);  // the end marker
  block = std::move(out);
}

}  // namespace orvel_model
