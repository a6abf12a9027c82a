#include "model/host_rules.h"

#include <cstdio>
#include <cstring>

#include "model/model.h"

namespace orvel_model {

std::string formatValue(uint32_t floatBits, uint8_t decimals) {
  // provisional: replaced once the stand-in's FormSt rule is known
  char buf[64];
  float f = asFloat(floatBits);
  if (decimals == 0xFF)
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(f));
  else
    std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(decimals), static_cast<double>(f));
  return buf;
}

void storeTextAnswer(uint8_t* buffer, size_t bufferSize, size_t limit, const standin::Answer& answer) {
  if (answer.kind == standin::Answer::Kind::RawBytes) {
    std::memcpy(buffer, answer.text.data(), std::min(answer.text.size(), bufferSize));
    return;
  }
  size_t n = std::min(answer.text.size(), limit);
  std::memcpy(buffer, answer.text.data(), n);
  buffer[n] = 0;
}

int32_t hostLayerNr(const std::vector<uint8_t>& block, const std::string& name) {
  size_t pos = blk_off::firstRecord;
  while (pos + 4 <= block.size()) {
    int32_t len = getI32(block.data(), pos);
    if (len == 0) break;
    if (std::strcmp(reinterpret_cast<const char*>(block.data() + pos + blk_off::name), name.c_str()) == 0)
      return getI16(block.data(), pos + blk_off::layerNr);
    pos += static_cast<size_t>(len);
  }
  return 0;
}

void hostAddLayer(std::vector<uint8_t>& block, standin::HeaderBytes& header, const std::string& name) {
  (void)block;
  (void)header;
  (void)name;
}

}  // namespace orvel_model
