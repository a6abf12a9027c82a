// Reading what the plug-in hands the host: its requests field by field, and
// its module data (answer variables, the registration block's lists) through
// the addresses it gave, as the host itself reads them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "standin/host/host.h"

namespace orvel_test {

struct Request {
  int32_t size;
  int32_t kind;
  uint32_t flags;
  uint8_t tag;
  uint32_t dest;
  uint32_t prompt;
  int32_t mode;
  uint32_t next;
  bool reservedZero;
};
Request decode(const standin::RequestSeen& seen);

// A value at an address of the plug-in (an answer variable, a table word).
template <typename T>
T readAt(uint32_t address) {
  T value;
  std::memcpy(&value, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), sizeof value);
  return value;
}
// The text at an address, up to its NUL but never more than `limit` bytes.
std::string readText(uint32_t address, size_t limit);
// The text at an address as the real host reads one: up to its NUL, however
// far that is. The sanitizer build sees a text that runs past its buffer.
std::string readUnbounded(uint32_t address);

inline uint32_t addressOf(const void* p) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

// The host calls of a run at depth 0 (handlers and steps) or 1 (inside scans).
std::vector<std::string> ops(const standin::RunReport& report, int depth);
// The calls at depth 0 after the last of `op`: what a step did after its request.
std::vector<std::string> opsAfterLast(const standin::RunReport& report, const std::string& op);
// The calls of one operation, in order.
std::vector<standin::TraceCall> calls(const standin::RunReport& report, const std::string& op);

}  // namespace orvel_test
