// Which entity records may have been written since the last check after a
// run, so that the next check visits only those: every chunk of the record
// store made read-only once a check has found every record as it must be,
// a write to one of its pages noted by the fault handler (platform_port.h),
// the page writable again. A record on a page not written since lies as the
// check found it. Used only for drawings large enough that a fault a page
// costs less than checking every record, and only where the platform can.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "standin/model/drawing.h"

namespace standin {

class RecordWatch {
 public:
  // A drawing of fewer slots is checked whole after every run.
  static constexpr size_t kFromSlots = 4096;

  RecordWatch() = default;
  RecordWatch(const RecordWatch&) = delete;
  RecordWatch& operator=(const RecordWatch&) = delete;
  ~RecordWatch() { stop(); }

  // Every chunk of the store watched from now on, every page clean.
  void arm(const RecordStore& store);
  // None watched, every page writable: before the store gives its chunks up,
  // and for a run that is not checked.
  void stop();
  bool armed() const { return !chunks_.empty(); }
  // Whether the record lies on a watched page not written since arm().
  bool unwritten(const uint8_t* record) const {
    if (last_ >= chunks_.size() || record < chunks_[last_].at ||
        record >= chunks_[last_].at + chunks_[last_].bytes)
      if (!find(record)) return false;
    const Chunk& c = chunks_[last_];
    return !overflowed_ && c.dirty[static_cast<size_t>(record - c.at) / kPage] == 0;
  }
  // Reads the handler's word on whether it gave up watching; once per check.
  void settle();
  // Whether, as settle() read it, the handler gave up during the last run.
  bool gaveUp() const { return overflowed_; }

 private:
  static constexpr size_t kPage = 4096;
  struct Chunk {
    uint8_t* at;
    size_t bytes;
    std::unique_ptr<uint8_t[]> dirty;  // a byte a page, set by the fault handler
  };
  bool find(const uint8_t* record) const;
  std::vector<Chunk> chunks_;  // in address order
  mutable size_t last_ = 0;    // the chunk found last
  bool overflowed_ = false;
};

}  // namespace standin
