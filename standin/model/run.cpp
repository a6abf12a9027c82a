// Answers made by kind, an answer's fit to a request, and what a report
// says of its run.
#include "standin/model/run.h"

#include <cstring>

#include "standin/model/request_kinds.h"

namespace standin {

Answer Answer::integerValue(int32_t v) {
  Answer a;
  a.kind = Kind::Integer;
  a.integer = v;
  return a;
}
// The float is kept as its bit pattern, copied and not converted: 1.0f becomes 0x3f800000, and a
// negative zero keeps its sign bit.
Answer Answer::real(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return realFromBits(bits);
}
Answer Answer::realFromBits(uint32_t bits) {
  Answer a;
  a.kind = Kind::Real;
  a.realBits = bits;
  return a;
}
// The number stays text, because only the request it meets decides whether it is read as an
// integer or a real; suits lets it answer both.
Answer Answer::typed(std::string number) {
  Answer a;
  a.kind = Kind::Typed;
  a.text = std::move(number);
  return a;
}
Answer Answer::textValue(std::string t) {
  Answer a;
  a.kind = Kind::Text;
  a.text = std::move(t);
  return a;
}
Answer Answer::rawBytes(std::string bytes) {
  Answer a;
  a.kind = Kind::RawBytes;
  a.text = std::move(bytes);
  return a;
}
Answer Answer::pickEntity(EntityId id) {
  Answer a;
  a.kind = Kind::Pick;
  a.pick = id;
  return a;
}
// The pick stays empty, which is an answer in itself: unlike a cancel, it suits only a request
// that takes a pick.
Answer Answer::pickNothing() {
  Answer a;
  a.kind = Kind::Pick;
  return a;
}
Answer Answer::select(std::vector<EntityId> ids) {
  Answer a;
  a.kind = Kind::Selection;
  a.selection = std::move(ids);
  return a;
}
Answer Answer::cancel(int32_t flag) {
  Answer a;
  a.kind = Kind::Cancel;
  a.integer = flag;
  return a;
}
Answer Answer::color(int32_t result, std::optional<int16_t> curColorAfter) {
  Answer a;
  a.kind = Kind::Color;
  a.integer = result;
  a.curColorAfter = curColorAfter;
  return a;
}

// A run that broke no rule gives an empty string; the notes are left out.
std::string RunReport::describe() const {
  std::string out;
  for (const Violation& v : violations) {
    out += v.message();
    if (!v.detail.empty()) out += ": " + v.detail;
    out += "\n";
  }
  return out;
}

// A negative depth takes every depth; system calls are passed over at any depth.
std::vector<std::string> RunReport::opNames(int depth) const {
  std::vector<std::string> out;
  for (const TraceCall& c : trace)
    if (!c.system && (depth < 0 || c.depth == depth)) out.push_back(c.op);
  return out;
}

std::vector<std::string> RunReport::systemCalls() const {
  std::vector<std::string> out;
  for (const TraceCall& c : trace)
    if (c.system) out.push_back(c.op);
  return out;
}

// Unlike opNames, this counts system calls too.
size_t RunReport::count(const std::string& op) const {
  size_t n = 0;
  for (const TraceCall& c : trace) n += c.op == op;
  return n;
}

// A refused or cancelled answer was still used up, so it counts: Taken, Refused, Missing give 2.
size_t RunReport::answersTaken() const {
  size_t n = 0;
  for (const AnswerMet& a : answers) n += a.outcome != AnswerMet::Outcome::Missing;
  return n;
}

bool Answer::suits(int32_t requestKind) const {
  // Tested before the request's kind is looked up, so a cancel suits even an unknown kind.
  if (kind == Kind::Cancel) return true;
  // A Color answer matches no case here, so it suits no request.
  switch (requestTakes(requestKind)) {
    case RequestTakes::Integer:
      return kind == Kind::Integer || kind == Kind::Typed;
    case RequestTakes::Real:
      return kind == Kind::Real || kind == Kind::Typed;
    case RequestTakes::Text:
      return kind == Kind::Text || kind == Kind::RawBytes;
    case RequestTakes::Selection:
      return kind == Kind::Selection;
    case RequestTakes::Pick:
      return kind == Kind::Pick;
    case RequestTakes::Unknown:
      return false;
  }
  return false;
}

}  // namespace standin
