// A point the host can be put back to: what a run changed, undone exactly,
// for a line that is refused once it has run. Setting one costs a few
// copies of small things; a run then keeps what it reaches, as it reaches
// it (host_core.h, RestorePoint).
#include <cstring>
#include <stdexcept>

#include "standin/interface/host_records.h"
#include "standin/model/record_layout.h"
#include "standin/operations/host_core.h"
#include "standin/operations/platform_port.h"

namespace standin {

void HostCore::setRestorePoint() {
  if (!checked()) throw std::logic_error("a lean host keeps no restore point");
  if (run.active) throw std::logic_error("a restore point is set between runs");
  RestorePoint& r = restore;
  r.active = true;
  // A fresh epoch tells every slot's mark of an earlier point from this one's.
  if (++r.epoch >= (uint32_t{1} << 31)) {
    std::fill(r.marks.begin(), r.marks.end(), 0);
    r.epoch = 1;
  }
  r.marks.resize(drawing.slots.size(), 0);
  r.layers.resize(drawing.slots.size());
  r.records.clear();
  std::memcpy(r.header.data(), drawing.header(), r.header.size());
  r.undoSteps = undo.steps();
  r.messages = messages.size();
  r.pickAperture = pickAperture;
  r.updScreenToolsCalls = updScreenToolsCalls;
  r.toolsCurColor = toolsCurColor;
  r.toolsShown = toolsShown;
  r.cookie = cookie;
  r.stepValues = stepValues;
  r.selfModuleChanged = selfModuleChanged;
  r.requestsKept = requestsKept;
  r.selection.reset();
  r.variables.clear();
  r.moduleBytes.clear();
  drawing.layers.keepForRestore();
}

void HostCore::keepLayerOf(uint32_t slot) {
  restore.marks[slot] = restore.epoch << 1;
  restore.layers[slot] = loadAt<int16_t>(drawing.slots[slot].record, xp::entity::kLayer);
}

void HostCore::keepRecordOf(uint32_t slot) {
  // The layer field as it stands now unless a scan kept it before: the
  // module may have written it since, without a host call.
  if (restore.marks[slot] >> 1 != restore.epoch) keepLayerOf(slot);
  restore.marks[slot] = restore.epoch << 1 | 1;
  const Slot& s = drawing.slots[slot];
  RestorePoint::Record& kept = restore.records.emplace_back();
  kept.slot = slot;
  kept.live = s.live;
  std::memcpy(kept.bytes.data(), s.record, kEntitySize);
  kept.shownAsKept = screen.showsExactly(slot, s.record, true);
  if (!kept.shownAsKept) kept.shown = screen.images(slot);
}

void HostCore::keepVariable(const std::string& name) {
  if (!restore.active || restore.variables.count(name) != 0) return;
  auto it = drawing.variables.find(name);
  restore.variables[name] =
      it == drawing.variables.end() ? std::nullopt : std::optional<std::string>(it->second);
}

void HostCore::keepModuleBytes(void* at, size_t n) {
  if (!restore.active || at == nullptr || n == 0) return;
  // Only in the module's image, which lives as long as the module: a place
  // elsewhere (on the heap) may be gone by the time the line is put back.
  const ImageSpan image = block != nullptr ? moduleImageAt(block) : ImageSpan{};
  auto* bytes = static_cast<uint8_t*>(at);
  if (image.empty() || !image.holds(bytes) || !image.holds(bytes + n - 1)) return;
  RestorePoint::ModuleBytes& kept = restore.moduleBytes.emplace_back();
  kept.at = bytes;
  kept.bytes.assign(bytes, bytes + n);
}

void HostCore::restoreToPoint() {
  if (!restore.active) throw std::logic_error("no restore point is set");
  RestorePoint& r = restore;
  forgetRecords();  // records, liveness and images put back: the next check visits them all
  // The steps the runs opened since, undone: each slot has its record of
  // then again (a clone's original), an erased entity is live again.
  while (undo.steps() > r.undoSteps) undo.undoNewest(drawing);
  for (const RestorePoint::Record& kept : r.records) {
    Slot& s = drawing.slots[kept.slot];
    s.live = kept.live;
    std::memcpy(s.record, kept.bytes.data(), kEntitySize);
  }
  for (uint32_t slot = 0; slot < r.marks.size(); ++slot)
    if (r.marks[slot] >> 1 == r.epoch)
      storeAt<int16_t>(drawing.slots[slot].record, xp::entity::kLayer, r.layers[slot]);
  // The screen as it showed each entity a run drew or undrew.
  for (const RestorePoint::Record& kept : r.records) {
    screen.erase(kept.slot);
    if (kept.shownAsKept) screen.draw(kept.slot, kept.bytes.data());
    for (const Screen::Image& image : kept.shown) screen.show(kept.slot, image);
  }
  std::memcpy(drawing.header(), r.header.data(), r.header.size());
  drawing.layers.restoreKept();
  if (r.selection) drawing.selection.set(*r.selection);
  for (const auto& [name, value] : r.variables) {
    if (value)
      drawing.variables[name] = *value;
    else
      drawing.variables.erase(name);
  }
  messages.resize(r.messages);
  pickAperture = r.pickAperture;
  updScreenToolsCalls = r.updScreenToolsCalls;
  toolsCurColor = r.toolsCurColor;
  toolsShown = r.toolsShown;
  cookie = r.cookie;
  stepValues = r.stepValues;
  selfModuleChanged = r.selfModuleChanged;
  requestsKept = std::move(r.requestsKept);
  for (auto it = r.moduleBytes.rbegin(); it != r.moduleBytes.rend(); ++it)
    std::memcpy(it->at, it->bytes.data(), it->bytes.size());
  dropRestorePoint();
}

void HostCore::dropRestorePoint() {
  RestorePoint& r = restore;
  if (!r.active) return;
  r.active = false;
  r.records.clear();
  r.requestsKept.clear();
  r.selection.reset();
  r.variables.clear();
  r.moduleBytes.clear();
  drawing.layers.dropKept();
}

}  // namespace standin
