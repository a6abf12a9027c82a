/*
 * Stores displaced records step by step and rolls the newest step back into the drawing.
 */
#include "standin/model/undo.h"

#include <cstring>

namespace standin {

void UndoLog::keep(UndoAction a, bool remember) {
  if (steps_.empty()) newStep();
  steps_.back().push_back(a);
  if (remember) {
    EntityBytes b;
    std::memcpy(b.data(), a.record, kEntitySize);
    kept_[a.record] = b;
  }
}

bool UndoLog::undoNewest(Drawing& d) {
  if (steps_.empty()) return false;
  std::vector<UndoAction> step = std::move(steps_.back());
  steps_.pop_back();
  if (steps_.empty() || open_) open_ = false;
  // Last action first: after a clone and then an erase of one slot, the erase restores the copy,
  // and the clone then releases it for the original.
  for (auto it = step.rbegin(); it != step.rend(); ++it) {
    Slot& s = d.slots[it->slot];
    if (it->kind == UndoAction::Kind::Erase) {
      s.live = true;
      s.record = it->record;
    } else {
      if (s.record != it->record) d.store.release(s.record);
      s.record = it->record;
    }
    // The record is in use again and may be written, so its saved bytes must no longer be
    // compared.
    if (!kept_.empty()) kept_.erase(it->record);
  }
  step.clear();
  spare_ = std::move(step);
  return true;
}

const uint8_t* UndoLog::changedKeptRecord() const {
  for (const auto& [record, bytes] : kept_)
    if (std::memcmp(record, bytes.data(), kEntitySize) != 0) return record;
  return nullptr;
}

}  // namespace standin
