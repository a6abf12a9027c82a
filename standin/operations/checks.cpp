// The invariants that hold after every run: the screen shows every live
// entity once, exactly as its record stands, and no byte that belongs to the
// host (in entity records, the header, the layer table, or records kept for
// undo) has changed.
#include <algorithm>
#include <map>

#include "standin/model/record_layout.h"
#include "standin/operations/host_core.h"
#include "standin/operations/platform_port.h"

namespace standin {

namespace {

// Keeps a wrecked drawing from burying the report in thousands of lines.
class Limited {
 public:
  explicit Limited(HostCore& h) : h_(h) {}
  ~Limited() {
    for (const auto& [rule, n] : counts_)
      if (n > kShown) h_.violate(rule, "and " + std::to_string(n - kShown) + " more");
  }
  void operator()(Rule rule, std::string detail) {
    if (++counts_[rule] <= kShown) h_.violate(rule, std::move(detail));
  }

 private:
  static constexpr int kShown = 10;
  HostCore& h_;
  std::map<Rule, int> counts_;
};

}  // namespace

void HostCore::checkInvariants() {
  const Rule hostByte = Rule::HostByteChanged;
  const Rule screenRule = Rule::ScreenStale;
  Limited report(*this);
  const auto& slots = drawing.slots;
  // A slot the run's host calls left alone, whose record lies on a page
  // not written since the last check, which found it as it must be, is
  // still so: its record's bytes, its liveness and its images are the same.
  recordWatch.settle();
  const bool everyRecord = recordsKnown != RecordsKnown::Watched || !recordWatch.armed();
  bool recordsHold = true;
  for (uint32_t i = 0; i < slots.size(); ++i) {
    const Slot& s = slots[i];
    if (!everyRecord && touched[i] == 0 && recordWatch.unwritten(s.record)) continue;
    if (s.live) {
      if (auto off = drawing.changedRecordByte(i)) {
        report(hostByte, "entity " + std::to_string(s.id) + ", offset " + std::to_string(*off));
        recordsHold = false;
      }
    }
    if (!screen.showsExactly(i, s.record, s.live)) {
      report(screenRule,
             "entity " + std::to_string(s.id) + (s.live ? "" : " (erased, still shown)"));
      recordsHold = false;
    }
  }
  watchRecords(recordsHold);
  // Every header field the tools show, written with or without
  // UpdScreenTools, or after it.
  const struct {
    const char* name;
    size_t offset;
    int16_t shown;
  } kShownFields[] = {{"curColor", xp::header::kCurColor, toolsShown.curColor},
                      {"curLayer", xp::header::kCurLayer, toolsShown.curLayer}};
  for (const auto& f : kShownFields) {
    int16_t now = loadAt<int16_t>(drawing.header(), f.offset);
    if (now != f.shown)
      report(Rule::ToolsShowHeader, std::string(f.name) + " " + std::to_string(now) +
                                        ", the tools show " + std::to_string(f.shown));
  }
  if (auto off = drawing.changedHeaderByte())
    report(hostByte, "drawing header, offset " + std::to_string(*off));
  if (auto off = drawing.layers.changedHostByte())
    report(hostByte, "layer block, offset " + std::to_string(*off));
  if (const uint8_t* kept = undo.changedKeptRecord()) {
    uint32_t slot = loadAt<uint32_t>(kept, 0);
    std::string who =
        slot < slots.size() ? "entity " + std::to_string(slots[slot].id) : "an entity";
    report(Rule::KeptRecordWritten, who);
  }
}

void HostCore::watchRecords(bool recordsHold) {
  for (uint32_t slot : touchedSlots) touched[slot] = 0;
  touchedSlots.clear();
  if (recordWatch.armed() && recordWatch.gaveUp()) {
    watchPause = watchPauseNext;
    watchPauseNext = std::min(watchPauseNext * 2, kLongestWatchPause);
  } else if (recordWatch.armed()) {
    watchPauseNext = 1;
  } else if (watchPause > 0) {
    --watchPause;
  }
  if (recordsHold && watchPause == 0 && options.anotherRunMayFollow && canWatchRecordWrites() &&
      drawing.slots.size() >= RecordWatch::kFromSlots) {
    recordWatch.arm(drawing.store);
    touched.resize(drawing.slots.size(), 0);
    recordsKnown = RecordsKnown::Watched;
  } else {
    forgetRecords();
    std::vector<uint8_t>().swap(touched);
  }
}

void HostCore::redrawScreen() {
  forgetRecords();
  screen.clear();
  for (uint32_t i = 0; i < drawing.slots.size(); ++i)
    if (drawing.slots[i].live) screen.draw(i, drawing.slots[i].record);
  screenStale = false;
}

}  // namespace standin
