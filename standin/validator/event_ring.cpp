/*
 * Moves bytes between one writer and one reader without a lock: each side finishes its copying or
 * decoding, then publishes its own count with a release store that the other loads with acquire.
 */
#include "standin/validator/event_ring.h"

#include <time.h>

#include <algorithm>
#include <cstring>

namespace standin::cli {

bool writeToRing(intptr_t channel, const char* data, size_t n) {
  auto* ring = reinterpret_cast<EventRing*>(channel);
  uint32_t at = ring->written.load(std::memory_order_relaxed);
  while (n > 0) {
    const uint32_t room = static_cast<uint32_t>(EventRing::kBytes) -
                          (at - ring->taken.load(std::memory_order_acquire));
    // A full ring gives 0, and counts further apart than kBytes wrap to more than kBytes; both
    // wait.
    if (room == 0 || room > EventRing::kBytes) {
      timespec pause{0, 200 * 1000};
      nanosleep(&pause, nullptr);
      continue;
    }
    const size_t offset = at % EventRing::kBytes;
    // Cut at the ring's end: with room enough, 30 bytes at offset kBytes - 10 go in as 10, then 20
    // from offset 0.
    const size_t part = std::min({n, static_cast<size_t>(room), EventRing::kBytes - offset});
    std::memcpy(ring->data + offset, data, part);
    at += static_cast<uint32_t>(part);
    ring->written.store(at, std::memory_order_release);
    data += part;
    n -= part;
  }
  return true;
}

bool takeFromRing(EventRing& ring, EventDecoder& decoder) {
  const uint32_t from = ring.taken.load(std::memory_order_relaxed);
  const uint32_t to = ring.written.load(std::memory_order_acquire);
  if (to - from > EventRing::kBytes) return false;
  for (uint32_t at = from; at != to;) {
    const size_t offset = at % EventRing::kBytes;
    const size_t part = std::min<size_t>(to - at, EventRing::kBytes - offset);
    decoder.take(ring.data + offset, part);
    at += static_cast<uint32_t>(part);
  }
  // Stored only after decoding, since the writer may reuse these bytes from then on.
  ring.taken.store(to, std::memory_order_release);
  return true;
}

}  // namespace standin::cli
