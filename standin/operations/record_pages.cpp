// Entity records on pages of their own: a move of the records retires the
// old chunks, unreadable from then on, so that a module that kept a record
// address faults where it uses it (natively SIGSEGV, under Windows an access
// violation), and a fault handler can tell such an address apart.
#include <atomic>

#include "standin/operations/platform_port.h"

namespace standin {

namespace {

// The retired chunks, oldest first, as a ring: plain words that a fault
// handler reads without a lock (the host is single-threaded; a range is
// published by its end, written last, and withdrawn by its end first).
struct Retired {
  std::atomic<uintptr_t> begin{0}, end{0};
  size_t bytes = 0;
};
Retired retired[kRetiredChunks];
size_t oldest = 0, count = 0, retiredBytes = 0;

// Gives the oldest retired chunk back.
void releaseOldest() {
  Retired& r = retired[oldest];
  const uintptr_t begin = r.begin.load(std::memory_order_relaxed);
  r.end.store(0, std::memory_order_release);
  unmapPages(reinterpret_cast<uint8_t*>(begin), r.bytes);
  retiredBytes -= r.bytes;
  oldest = (oldest + 1) % kRetiredChunks;
  --count;
}

}  // namespace

uint8_t* takeRecordPages(size_t bytes) { return mapPages(bytes); }

void giveRecordPages(uint8_t* pages, size_t bytes) { unmapPages(pages, bytes); }

void retireRecordPages(uint8_t* pages, size_t bytes) {
  while (count > 0 && (count == kRetiredChunks || retiredBytes + bytes > kRetiredBytes))
    releaseOldest();
  lockPages(pages, bytes);
  Retired& r = retired[(oldest + count) % kRetiredChunks];
  r.bytes = bytes;
  r.begin.store(reinterpret_cast<uintptr_t>(pages), std::memory_order_relaxed);
  r.end.store(reinterpret_cast<uintptr_t>(pages) + bytes, std::memory_order_release);
  ++count;
  retiredBytes += bytes;
}

namespace {

// The watched chunks, as plain words that the fault handler reads without a
// lock (the host is single-threaded; a chunk is published by its end,
// written last, and withdrawn by its end first).
struct Watched {
  std::atomic<uintptr_t> begin{0}, end{0};
  uint8_t* dirty = nullptr;
};
Watched watched[kWatchedChunks];
std::atomic<size_t> writesTaken{0};
size_t writeBudget = 0;
std::atomic<bool> overflowed{false};
constexpr size_t kPage = 4096;

}  // namespace

bool watchRecordPages(uint8_t* pages, size_t bytes, uint8_t* dirty) {
  for (Watched& w : watched) {
    if (w.end.load(std::memory_order_acquire) != 0) continue;
    catchRecordWrites();
    w.dirty = dirty;
    w.begin.store(reinterpret_cast<uintptr_t>(pages), std::memory_order_relaxed);
    w.end.store(reinterpret_cast<uintptr_t>(pages) + bytes, std::memory_order_release);
    return true;
  }
  return false;
}

void unwatchRecordPages(uint8_t* pages) {
  for (Watched& w : watched)
    if (w.end.load(std::memory_order_acquire) != 0 &&
        w.begin.load(std::memory_order_relaxed) == reinterpret_cast<uintptr_t>(pages)) {
      w.end.store(0, std::memory_order_release);
      w.dirty = nullptr;
    }
}

bool takeRecordWrite(const void* address) {
  const auto a = reinterpret_cast<uintptr_t>(address);
  for (Watched& w : watched) {
    uintptr_t end = w.end.load(std::memory_order_acquire);
    uintptr_t begin = w.begin.load(std::memory_order_relaxed);
    if (end == 0 || a < begin || a >= end) continue;
    if (writesTaken.fetch_add(1, std::memory_order_relaxed) >= writeBudget) {
      // From here on every record is checked: none is watched any longer.
      overflowed.store(true, std::memory_order_relaxed);
      for (Watched& all : watched) {
        uintptr_t e = all.end.load(std::memory_order_acquire);
        uintptr_t b = all.begin.load(std::memory_order_relaxed);
        if (e != 0) writablePages(reinterpret_cast<uint8_t*>(b), e - b);
      }
      return true;
    }
    const size_t page = (a - begin) / kPage;
    w.dirty[page] = 1;
    writablePages(reinterpret_cast<uint8_t*>(begin + page * kPage), kPage);
    return true;
  }
  return false;
}

void resetRecordWrites(size_t budget) {
  writeBudget = budget;
  writesTaken.store(0, std::memory_order_relaxed);
  overflowed.store(false, std::memory_order_relaxed);
}

bool recordWritesOverflowed() { return overflowed.load(std::memory_order_relaxed); }

bool inRetiredRecordPages(const void* address) {
  const auto a = reinterpret_cast<uintptr_t>(address);
  for (const Retired& r : retired) {
    uintptr_t end = r.end.load(std::memory_order_acquire);
    if (end != 0 && a >= r.begin.load(std::memory_order_relaxed) && a < end) return true;
  }
  return false;
}

}  // namespace standin
