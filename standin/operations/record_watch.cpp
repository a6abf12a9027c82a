#include "standin/operations/record_watch.h"

#include <algorithm>
#include <cstring>

#include "standin/operations/platform_port.h"

namespace standin {

void RecordWatch::arm(const RecordStore& store) {
  // Chunks watched already: only their written pages are made read-only
  // again (all of them after the handler gave up); new chunks whole.
  std::vector<Chunk> was = std::move(chunks_);
  chunks_.clear();
  size_t pages = 0;
  for (const RecordStore::Chunk& c : store.chunks()) {
    const size_t n = (c.bytes() + kPage - 1) / kPage;
    auto old = std::find_if(was.begin(), was.end(), [&](const Chunk& w) { return w.at == c.at; });
    if (old != was.end() && old->bytes == c.bytes()) {
      if (overflowed_) {
        readOnlyPages(c.at, c.bytes());
      } else {
        // Each run of written pages with one call.
        for (size_t p = 0; p < n;) {
          size_t q = p;
          while (q < n && old->dirty[q] != 0) ++q;
          if (q > p) readOnlyPages(c.at + p * kPage, (q - p) * kPage);
          p = q + 1;
        }
      }
      std::memset(old->dirty.get(), 0, n);
      chunks_.push_back(std::move(*old));
      old->at = nullptr;
    } else {
      if (old != was.end()) {  // another chunk at the same place
        unwatchRecordPages(old->at);
        old->at = nullptr;
      }
      Chunk fresh{c.at, c.bytes(), std::make_unique<uint8_t[]>(n)};
      if (!watchRecordPages(fresh.at, fresh.bytes, fresh.dirty.get())) continue;  // checked always
      readOnlyPages(fresh.at, fresh.bytes);
      chunks_.push_back(std::move(fresh));
    }
    pages += n;
  }
  // A chunk no longer in the store has been given up already (stop() first).
  for (const Chunk& w : was)
    if (w.at != nullptr) unwatchRecordPages(w.at);
  std::sort(chunks_.begin(), chunks_.end(),
            [](const Chunk& a, const Chunk& b) { return a.at < b.at; });
  // Past a fault for one page in 16, the faults would soon cost more than
  // checking every record: a command that writes in place all over the
  // drawing pays 1/16 of a fault a page, then every record is checked.
  resetRecordWrites(std::max<size_t>(pages / 16, 16));
  overflowed_ = false;
  last_ = 0;
}

void RecordWatch::stop() {
  for (const Chunk& c : chunks_) {
    unwatchRecordPages(c.at);
    writablePages(c.at, c.bytes);
  }
  chunks_.clear();
  overflowed_ = false;
}

void RecordWatch::settle() { overflowed_ = recordWritesOverflowed(); }

bool RecordWatch::find(const uint8_t* record) const {
  auto it = std::upper_bound(chunks_.begin(), chunks_.end(), record,
                             [](const uint8_t* r, const Chunk& c) { return r < c.at; });
  if (it == chunks_.begin()) return false;
  --it;
  if (record >= it->at + it->bytes) return false;
  last_ = static_cast<size_t>(it - chunks_.begin());
  return true;
}

}  // namespace standin
