// The record of host calls: every call with its arguments as 32-bit words,
// its result and whether it came from inside a scan procedure.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <vector>

#include "standin/model/run.h"

namespace standin {

template <typename T>
uint32_t word(T v) {
  if constexpr (std::is_pointer_v<T>)
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(v));
  else
    return static_cast<uint32_t>(v);
}

class Trace {
 public:
  size_t begin(const char* op, std::initializer_list<uint32_t> args, int depth,
               bool system = false) {
    TraceCall call;
    call.op = op;
    call.args = std::vector<uint32_t>(args);
    call.result = 0;
    call.depth = depth;
    call.system = system;
    calls_.push_back(std::move(call));
    return calls_.size() - 1;
  }
  void setResult(size_t i, uint32_t r) {
    if (i < calls_.size()) calls_[i].result = r;
  }
  TraceCall& at(size_t i) { return calls_[i]; }
  size_t mark() const { return calls_.size(); }
  // Hands over the calls from `mark` on, without copying them: a run's
  // trace of a large drawing is as large as the drawing.
  std::vector<TraceCall> takeSince(size_t mark) {
    std::vector<TraceCall> taken;
    if (mark >= calls_.size()) return taken;
    taken.swap(calls_);
    calls_.assign(std::make_move_iterator(taken.begin()),
                  std::make_move_iterator(taken.begin() + static_cast<long>(mark)));
    taken.erase(taken.begin(), taken.begin() + static_cast<long>(mark));
    return taken;
  }
  const std::vector<TraceCall>& calls() const { return calls_; }
  void clear() { calls_.clear(); }

 private:
  std::vector<TraceCall> calls_;
};

}  // namespace standin
