// Entity records on pages of their own: a move of the records retires the
// old chunks, unreadable from then on, so that a module that kept a record
// address faults where it uses it (natively SIGSEGV, under Windows an access
// violation), and a fault handler can tell such an address apart.
#include <algorithm>
#include <atomic>

#include "standin/operations/platform_port.h"

namespace standin {

namespace {

// The retired chunks, oldest first, as a ring: plain words that a fault
// handler reads without a lock (the host is single-threaded; a range is
// published by its end, written last, and withdrawn by its end first). It
// holds kTakenTogether more than it keeps for certain, so that the chunks
// taken again at once leave the last kRetiredChunks in it.
constexpr size_t kTakenTogether = 32;
constexpr size_t kRingChunks = kRetiredChunks + kTakenTogether;
struct Retired {
  std::atomic<uintptr_t> begin{0}, end{0};
  size_t bytes = 0;
};
Retired retired[kRingChunks];
size_t oldest = 0, count = 0, retiredBytes = 0;

// Chunks made readable with the one asked for, handed out next, in order:
// taken back out of the ring (in the ring's order) or mapped with it, each
// of spareBytes.
uint8_t* spare[kTakenTogether];
size_t spareNext = 0, spareEnd = 0, spareBytes = 0;

// Whether retiring a chunk of this size gives the oldest one back.
bool full(size_t bytes) {
  return count > 0 && (count == kRingChunks || retiredBytes + bytes > kRetiredBytes);
}

Retired& ringAt(size_t k) { return retired[(oldest + k) % kRingChunks]; }
uintptr_t beginOf(const Retired& r) { return r.begin.load(std::memory_order_relaxed); }

// Takes the oldest retired chunk out of the ring, still unreadable.
uint8_t* withdrawOldest() {
  Retired& r = retired[oldest];
  const uintptr_t begin = beginOf(r);
  r.end.store(0, std::memory_order_release);
  retiredBytes -= r.bytes;
  oldest = (oldest + 1) % kRingChunks;
  --count;
  return reinterpret_cast<uint8_t*>(begin);
}

void releaseOldest() {
  const size_t bytes = retired[oldest].bytes;
  unmapPages(withdrawOldest(), bytes);
}

// How many of the oldest retired chunks, each of `bytes`, lie side by side
// in one direction, so that one call makes them all readable (at most
// kTakenTogether, and only as many as the ring holds beyond kRetiredChunks).
size_t oldestSideBySide(size_t bytes) {
  if (!kPagesPiecewise || count < kRingChunks) return 1;
  const auto size = static_cast<intptr_t>(bytes);
  size_t n = 1;
  for (intptr_t step = 0; n < kTakenTogether; ++n) {
    const Retired& next = ringAt(n);
    const auto d = static_cast<intptr_t>(beginOf(next) - beginOf(ringAt(n - 1)));
    if (next.bytes != bytes || (d != size && d != -size) || (step != 0 && d != step)) break;
    step = d;
  }
  return n;
}

// Maps the chunk asked for with as many more beside it as kMappedTogether
// holds, in one call, for the moves that follow.
constexpr size_t kMappedTogether = size_t{128} << 10;
uint8_t* mapChunks(size_t bytes) {
  const size_t n =
      kPagesPiecewise ? std::clamp<size_t>(kMappedTogether / bytes, 1, kTakenTogether) : 1;
  uint8_t* first = mapPages(n * bytes);
  for (size_t k = 1; k < n; ++k) spare[spareEnd++] = first + k * bytes;
  return first;
}

}  // namespace

uint8_t* takeRecordPages(size_t bytes) {
  if (spareNext < spareEnd && spareBytes == bytes) return spare[spareNext++];
  // Spare chunks of another size are kept for the moves that come back to
  // it (a check's light worlds share one size, between heavy ones).
  const bool spareFree = spareNext == spareEnd;
  if (spareFree) {
    spareNext = spareEnd = 0;
    spareBytes = bytes;
  }
  if (!full(bytes) || retired[oldest].bytes != bytes)
    return spareFree ? mapChunks(bytes) : mapPages(bytes);
  const size_t n = spareFree ? oldestSideBySide(bytes) : 1;
  uint8_t* first = withdrawOldest();
  uint8_t* low = first;
  for (size_t k = 1; k < n; ++k) {
    spare[spareEnd++] = withdrawOldest();
    low = std::min(low, spare[spareEnd - 1]);
  }
  unlockPages(low, n * bytes);
  return first;
}

void giveRecordPages(uint8_t* pages, size_t bytes) { unmapPages(pages, bytes); }

void retireRecordPages(uint8_t* pages, size_t bytes) {
  while (full(bytes)) releaseOldest();
  lockPages(pages, bytes);
  Retired& r = ringAt(count);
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
