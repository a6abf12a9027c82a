// The entity operations: the scan, redraw, selection, clone, erase and the
// undo step. The scan loop stays tight: lean runs (benchmarks) go through
// the same loop with no trace and no checks (HostCore::checked).
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "standin/interface/host_records.h"
#include "standin/model/record_layout.h"
#include "standin/operations/host_core.h"
#include "standin/operations/platform_port.h"
#include "standin/operations/stdcall_call.h"

namespace standin {

namespace {
// Records on pages of their own, which a move can make unreadable.
const ChunkSource kRecordPages = {takeRecordPages, giveRecordPages};
}  // namespace

const ChunkSource* recordPages() { return &kRecordPages; }

void HostCore::moveRecords() {
  if (!recordsHandedOut) return;
  recordsHandedOut = false;
  // The chunks are given up, and what the watch knew with them; records as
  // the host made them are copied as they are.
  if (recordsKnown != RecordsKnown::Made) forgetRecords();
  // One chunk for every record there is, in whole pages (64 records to a
  // 4 KiB page), with room for a few clones.
  const size_t count = drawing.slots.size();
  RecordStore fresh(&kRecordPages);
  fresh.expect(count + 16);
  // Each slot's record, in slot order; then what undo keeps, found by the
  // slot index its bytes hold (a record of a slot that has another now, or
  // an erased one's, is that slot's past record).
  std::vector<uint8_t*>& was = movedFrom;
  was.resize(count);
  for (size_t i = 0; i < count; ++i) {
    Slot& s = drawing.slots[i];
    was[i] = s.record;
    s.record = fresh.allocate();
    std::memcpy(s.record, was[i], kEntitySize);
  }
  std::unordered_map<const uint8_t*, uint8_t*> others;
  undo.relocate([&](uint8_t* old) {
    uint32_t slot = loadAt<uint32_t>(old, 0);
    if (slot < count && was[slot] == old) return drawing.slots[slot].record;
    auto [it, first] = others.try_emplace(old, nullptr);
    if (first) {
      it->second = fresh.allocate();
      std::memcpy(it->second, old, kEntitySize);
    }
    return it->second;
  });
  RecordStore old = std::move(drawing.store);
  drawing.store = std::move(fresh);
  for (const RecordStore::Chunk& c : old.giveUpChunks()) retireRecordPages(c.at, c.bytes());
}

std::optional<uint32_t> HostCore::resolveOther(const void* record, const char* op) {
  const bool known = record != nullptr && drawing.store.contains(record);
  std::optional<uint32_t> slot = known ? drawing.presentSlot(record) : std::nullopt;
  if (slot && drawing.slots[*slot].live) return slot;
  if (!checked()) return std::nullopt;
  std::string what = std::string(op) + " on ";
  if (!known && inRetiredRecordPages(record)) {
    violate(Rule::StaleRecord, what + "a record's old place: the records have moved since (at the "
                                      "run's start or at a request), so it was kept too long");
  } else if (!known) {
    violate(Rule::NotARecord, what + "an unknown address");
  } else if (slot) {
    violate(Rule::ErasedEntity,
            what + "entity " + std::to_string(drawing.slots[*slot].id) + " after DLErase");
  } else if (undo.isKept(record)) {
    violate(Rule::ReplacedRecord, what + "the original record");
  } else {
    violate(Rule::StaleRecord, what + "a stale record");
  }
  return std::nullopt;
}

void HostCore::outOfScanRecord(const char* op) {
  violate(Rule::ScanRecordOnly, std::string(op) + " on another record");
}

// Kept out of the scan loops, which stay small enough to inline their visits.
[[gnu::noinline]] static void nonZeroScanResult(HostCore& h, int32_t r) {
  h.violate(Rule::ScanReturnsZero, "it returned " + std::to_string(r));
}
[[gnu::noinline]] static void wrongScanPop(HostCore& h, uint32_t popped) {
  h.violate(Rule::Stdcall, "a scan procedure took " + std::to_string(popped) +
                               " bytes of arguments off the stack, not 16");
}

int32_t HostCore::dlScan(int32_t zero, xp::ScanProc proc, uint32_t flags, int32_t p1,
                           int32_t p2) {
  HostCall call(*this, "DLScan", {word(zero), word(proc), flags, word(p1), word(p2)});
  if (scan.active) {
    violate(Rule::NoNestedScan, "the nested scan was not made");
    return call.ret(0);
  }
  if (proc == nullptr) {
    violate(Rule::ScanNeedsProc, "it was given 0");
    return call.ret(0);
  }
  const bool checks = checked();
  if (zero != 0 && checks) violate(Rule::ScanFirstArgZero, "it was " + std::to_string(zero));
  if (!checks && options.scanInstead != nullptr) proc = options.scanInstead;
  // What a host that looks entities' layers up during a scan would find.
  if (checks && run.active) run.scans.push_back({drawing.layers.layers(), {}});

  // The slots to visit: a selection scan's in selection order, as the
  // selection stands now (copied into a buffer the host keeps, so a scan
  // of a large selection allocates nothing); any other scan's in slot
  // order, up to the count at the start. A clone takes its entity's slot,
  // so no clone is handed out and no slot is visited twice; no slot is
  // added during a scan. Entities erased meanwhile are skipped.
  uint32_t n = static_cast<uint32_t>(drawing.slots.size());
  const uint32_t* order = nullptr;
  if (flags & xp::kScanSelectionBit) {
    scanOrder.clear();
    for (EntityId id : drawing.selection.ids())
      if (std::optional<uint32_t> slot = drawing.slotOf(id)) scanOrder.push_back(*slot);
    order = scanOrder.data();
    n = static_cast<uint32_t>(scanOrder.size());
  }
  // The records lie one to a cache line in chunks, in slot order, so the
  // processor's own prefetch keeps up with this walk; fetching ahead by
  // hand measured no faster.
  Slot* const slots = drawing.slots.data();
  scan.active = true;
  recordsHandedOut = true;
  for (uint32_t k = 0; k < n; ++k) {
    const uint32_t i = order != nullptr ? order[k] : k;
    if (!slots[i].live) continue;
    scan.visited = slots[i].record;
    scan.clone = nullptr;
    scan.slot = i;
    if (!checks) {
      proc(static_cast<int32_t>(0x4b1d0000u + i), slots[i].record, p1, p2);
      continue;
    }
    // Checked: stdcall, and 0 returned.
    keepLayerField(i);
    const uint32_t args[] = {0x4b1d0000u + i, word(slots[i].record), word(p1), word(p2)};
    StdcallOutcome outcome = callStdcall(reinterpret_cast<const void*>(proc), args, 4);
    if (outcome.bytesPopped != sizeof args) wrongScanPop(*this, outcome.bytesPopped);
    if (outcome.result != 0) nonZeroScanResult(*this, outcome.result);
  }
  scan = ScanState{};
  if (checks && run.active) run.scans.back().atEnd = drawing.layers.layers();
  return call.ret(0);
}

int32_t HostCore::eUndrawOnScreen(void* e) {
  HostCall call(*this, "EUndraw", {word(e)});
  requireScanRecord(e, "EUndraw", true);
  std::optional<uint32_t> slot = resolve(e, "EUndraw");
  if (!slot) return call.ret(1);
  touch(*slot);
  keepRecord(*slot);
  screen.undraw(*slot, drawing.slots[*slot].record);
  return call.ret(1);
}

int32_t HostCore::eDrawOnScreen(void* e) {
  HostCall call(*this, "EDraw", {word(e)});
  requireScanRecord(e, "EDraw", true);
  std::optional<uint32_t> slot = resolve(e, "EDraw");
  if (!slot) return call.ret(1);
  touch(*slot);
  keepRecord(*slot);
  screen.draw(*slot, drawing.slots[*slot].record);
  return call.ret(1);
}

int32_t HostCore::dlSelect(void* e) {
  HostCall call(*this, "DLSelect", {word(e)});
  requireScanRecord(e, "DLSelect", true);
  std::optional<uint32_t> slot = resolve(e, "DLSelect");
  if (!slot) return call.ret(1);
  keepSelection();
  drawing.selection.add(drawing.slots[*slot].id);
  return call.ret(1);
}

void* HostCore::dlClone(void* e) {
  HostCall call(*this, "DLClone", {word(e)});
  requireScanRecord(e, "DLClone", false);
  std::optional<uint32_t> slot = resolve(e, "DLClone");
  if (!slot) return call.ret<void*>(nullptr);
  touch(*slot);
  keepRecord(*slot);
  Slot& s = drawing.slots[*slot];
  if (!options.cloneFails.empty() && options.cloneFails.count(s.id) != 0)
    return call.ret<void*>(nullptr);
  uint8_t* original = s.record;
  uint8_t* copy = drawing.store.allocate();
  std::memcpy(copy, original, kEntitySize);
  s.record = copy;
  if (undo.isOpen()) {
    undo.keep({UndoAction::Kind::Clone, *slot, original}, checked());
  } else {
    undo.keepStray(original);
    if (checked()) violate(Rule::CloneOutsideUndo, "no MarkUndo in this run before it");
  }
  if (scan.active && scan.slot == *slot) scan.clone = copy;
  return call.ret<void*>(copy);
}

int32_t HostCore::dlErase(void* e) {
  HostCall call(*this, "DLErase", {word(e)});
  requireScanRecord(e, "DLErase", true);
  std::optional<uint32_t> slot = resolve(e, "DLErase");
  if (!slot) return call.ret(0);
  touch(*slot);
  keepRecord(*slot);
  Slot& s = drawing.slots[*slot];
  s.live = false;
  if (checked()) screen.erase(*slot);
  if (!drawing.selection.empty()) {
    keepSelection();
    drawing.selection.remove(s.id);
  }
  // Kept in the open step (the record stays where it is, in its dead slot);
  // without a step the erase cannot be undone.
  if (undo.isOpen()) undo.keep({UndoAction::Kind::Erase, *slot, s.record}, checked());
  return call.ret(1);
}

int32_t HostCore::clearSel() {
  HostCall call(*this, "ClearSel", {});
  keepSelection();
  drawing.selection.clear();
  return call.ret(1);
}

int32_t HostCore::markUndo() {
  HostCall call(*this, "MarkUndo", {});
  undo.open();
  return call.ret(1);
}

}  // namespace standin
