// A small seeded generator whose sequence is the same on every compiler and
// platform (the standard distributions are not), so that a case number found
// natively replays bit for bit under Wine.
#pragma once

#include <cstdint>
#include <vector>

namespace orvel_model {

class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}

  // splitmix64
  uint64_t next64() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  uint32_t next32() { return static_cast<uint32_t>(next64() >> 32); }

  // 0 <= result < bound (bound > 0); the slight bias is of no concern here.
  uint32_t below(uint32_t bound) { return static_cast<uint32_t>((next64() >> 32) % bound); }
  // lo <= result <= hi
  int32_t range(int32_t lo, int32_t hi) {
    return static_cast<int32_t>(static_cast<int64_t>(lo) +
                                below(static_cast<uint32_t>(static_cast<int64_t>(hi) - lo + 1)));
  }
  // true with probability num/den
  bool chance(uint32_t num, uint32_t den) { return below(den) < num; }

  template <typename T>
  const T& pick(const std::vector<T>& from) {
    return from[below(static_cast<uint32_t>(from.size()))];
  }

 private:
  uint64_t state_;
};

// The seed of case `index` of a run whose base seed is `base`.
inline uint64_t caseSeed(uint64_t base, uint64_t index) {
  Rng r(base ^ (index * 0xd1b54a32d192ed03ull));
  return r.next64();
}

}  // namespace orvel_model
