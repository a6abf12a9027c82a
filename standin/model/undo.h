// Undo steps: what DLClone and DLErase displaced since MarkUndo. A step keeps
// the original record of every cloned entity and the record of every erased
// one; undoing puts them back in their slots. Writes made in place are not
// recorded, as in the real host.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "standin/model/drawing.h"

namespace standin {

struct UndoAction {
  enum class Kind { Clone, Erase } kind;
  uint32_t slot;
  uint8_t* record;  // Clone: the original; Erase: the erased record
};

class UndoLog {
 public:
  void open() {
    newStep();
    open_ = true;
  }
  void close() { open_ = false; }
  bool isOpen() const { return open_; }
  size_t steps() const { return steps_.size(); }

  // `remember`: keep a copy of the record's bytes, to tell later whether it
  // was written after the host took it over.
  void keep(UndoAction a, bool remember);
  // A clone made with no step open: its original is kept alive but never
  // restored.
  void keepStray(uint8_t* original) { strays_.push_back(original); }

  // Restores the newest step into the drawing; false when there is none.
  bool undoNewest(Drawing& d);

  bool isKept(const void* record) const {
    return kept_.count(static_cast<const uint8_t*>(record)) != 0;
  }
  // A kept record whose bytes changed since it was kept, if any.
  const uint8_t* changedKeptRecord() const;

  // The records have moved: `to(old)` is each one's new place. Every record
  // a step, a kept copy or a stray clone's original names follows.
  template <typename To>
  void relocate(To to) {
    for (std::vector<UndoAction>& step : steps_)
      for (UndoAction& a : step) a.record = to(a.record);
    std::unordered_map<const uint8_t*, EntityBytes> kept;
    for (const auto& [record, bytes] : kept_) kept[to(const_cast<uint8_t*>(record))] = bytes;
    kept_ = std::move(kept);
    for (uint8_t*& r : strays_) r = to(r);
  }

 private:
  // A new step takes the storage of the last one undone, so that a command
  // undone and run again grows no step from empty.
  void newStep() {
    steps_.push_back(std::move(spare_));
    spare_ = {};
  }
  std::vector<std::vector<UndoAction>> steps_;
  std::vector<UndoAction> spare_;  // the step undone last, emptied (none yet: no storage)
  bool open_ = false;
  std::unordered_map<const uint8_t*, EntityBytes> kept_;
  std::vector<uint8_t*> strays_;
};

}  // namespace standin
