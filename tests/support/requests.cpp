/*
 * Decodes the requests the plug-in gives the host and filters the recorded calls of a run.
 * Requests are read from captured bytes at fixed offsets, while texts are read from live plug-in
 * memory, so their addresses are valid only while the plug-in stays loaded.
 */
#include "support/requests.h"

namespace orvel_test {

template <typename T>
static T at(const standin::RequestSeen& seen, size_t offset) {
  T value;
  // Fields after the one-byte tag are unaligned, dest at offset 13 for instance, so they are
  // copied out.
  std::memcpy(&value, seen.bytes.data() + offset, sizeof value);
  return value;
}

Request decode(const standin::RequestSeen& seen) {
  Request r{};
  r.size = at<int32_t>(seen, 0);
  r.kind = at<int32_t>(seen, 4);
  r.flags = at<uint32_t>(seen, 8);
  r.tag = at<uint8_t>(seen, 12);
  r.dest = at<uint32_t>(seen, 13);
  r.prompt = at<uint32_t>(seen, 17);
  r.mode = at<int32_t>(seen, 21);
  r.next = at<uint32_t>(seen, 25);
  r.reservedZero = true;
  for (size_t i = 29; i < seen.bytes.size(); ++i)
    r.reservedZero = r.reservedZero && seen.bytes[i] == 0;
  return r;
}

std::string readText(uint32_t address, size_t limit) {
  const char* p = reinterpret_cast<const char*>(static_cast<uintptr_t>(address));
  std::string s;
  // The limit is tested first, so the byte at p[limit] is never read.
  for (size_t i = 0; i < limit && p[i] != 0; ++i) s.push_back(p[i]);
  return s;
}

std::string readUnbounded(uint32_t address) {
  return std::string(reinterpret_cast<const char*>(static_cast<uintptr_t>(address)));
}

std::vector<std::string> ops(const standin::RunReport& report, int depth) {
  return report.opNames(depth);
}

std::vector<std::string> opsAfterLast(const standin::RunReport& report, const std::string& op) {
  std::vector<std::string> names = report.opNames(0);
  std::vector<std::string> after;
  for (const std::string& name : names) {
    // Each match discards what was gathered: ReqData, ReqData, MarkUndo, CmdEnd leaves MarkUndo,
    // CmdEnd. Without a match all names are returned.
    if (name == op)
      after.clear();
    else
      after.push_back(name);
  }
  return after;
}

std::vector<standin::TraceCall> calls(const standin::RunReport& report, const std::string& op) {
  std::vector<standin::TraceCall> found;
  for (const standin::TraceCall& c : report.trace)
    if (c.op == op) found.push_back(c);
  return found;
}

}  // namespace orvel_test
