// The record of host calls: every call with its arguments as 32-bit words,
// its result and whether it came from inside a scan procedure.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "standin/host.h"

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
    calls_.push_back({op, std::vector<uint32_t>(args), 0, depth, system});
    return calls_.size() - 1;
  }
  void setResult(size_t i, uint32_t r) {
    if (i < calls_.size()) calls_[i].result = r;
  }
  TraceCall& at(size_t i) { return calls_[i]; }
  size_t mark() const { return calls_.size(); }
  std::vector<TraceCall> since(size_t mark) const {
    return mark <= calls_.size()
               ? std::vector<TraceCall>(calls_.begin() + static_cast<long>(mark), calls_.end())
               : std::vector<TraceCall>{};
  }
  const std::vector<TraceCall>& calls() const { return calls_; }
  void clear() { calls_.clear(); }

 private:
  std::vector<TraceCall> calls_;
};

}  // namespace standin
