// The events' way from a worker to the validator natively: a ring in
// memory both share (the worker a fork of the validator), so that an event
// costs no system call and what the worker wrote outlives it. Bytes are
// written at `written` (counted from the start, modulo the size) and taken
// at `taken`, each count published by the side that moves it. The module
// runs in the worker and may overwrite the worker's view of the ring: the
// validator takes nothing more once the counts do not fit.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "standin/validator/check_events.h"

namespace standin::cli {

struct EventRing {
  static constexpr size_t kBytes = size_t{1} << 20;  // a divisor of 2^32: the counts wrap
  std::atomic<uint32_t> written{0}, taken{0};
  char data[kBytes];
};
static_assert(std::atomic<uint32_t>::is_always_lock_free, "a fault handler writes the ring");

// Writes into the ring at `channel` (its address, as StreamSink hands it),
// waiting while the validator has not taken enough; safe in a signal
// handler (no lock, no allocation).
bool writeToRing(intptr_t channel, const char* data, size_t n);

// Gives what was written since the last look to `decoder`; false when the
// counts do not fit, and then nothing is taken.
bool takeFromRing(EventRing& ring, EventDecoder& decoder);

}  // namespace standin::cli
