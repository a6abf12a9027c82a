#include "standin/validator/check_results.h"

#include "standin/validator/check_worker.h"

namespace standin::cli {

void ResultCollector::select(const std::string& name) {
  currentName_ = name;
  auto [it, fresh] = units_.try_emplace(currentName_);
  if (fresh) {
    it->second.result.name = currentName_;
    order_.push_back(currentName_);
  }
  current_ = &it->second;
}

void ResultCollector::settle(Unit& u) {
  std::vector<standin::Rule> counted;
  for (const auto& [rule, detail] : u.pending) {
    bool again = false;
    for (standin::Rule r : counted) again = again || r == rule;
    if (again) continue;
    counted.push_back(rule);
    std::vector<Break>& list =
        standin::ruleSeverity(rule) == standin::Severity::Note ? u.result.notes : u.result.breaks;
    Break* known = nullptr;
    for (Break& b : list)
      if (b.rule == rule) known = &b;
    if (known == nullptr) {
      list.push_back({rule, detail, u.result.runs, u.world, u.script, 0, {}});
      known = &list.back();
    }
    ++known->runsBroken;
  }
  u.pending.clear();
}

void ResultCollector::noteTried(TriedInRuns& t, uint32_t number) {
  const uint32_t value = number & 0xffffffu;
  switch (static_cast<TriedWhat>(number >> 24)) {
    case TriedWhat::Timing:
      t.timings.insert(static_cast<int>(value));
      break;
    case TriedWhat::Asked:
      t.kinds.insert(value == 0xffffffu ? -1 : static_cast<int32_t>(value));
      break;
    case TriedWhat::CancelAt:
      t.cancelledAt.insert(static_cast<int>(value));
      break;
    case TriedWhat::CancelAgain:
      t.cancelledAgain = true;
      break;
    case TriedWhat::RecordsMoved:
      t.recordMoves.insert(static_cast<int>(value));
      break;
  }
}

void ResultCollector::beginPart(const std::string& unit) {
  select(unit);
  done_ = false;
  began_ = false;
  crash_.clear();
}

void ResultCollector::take(const Event& e) {
  switch (e.kind) {
    case EventKind::Unit:
      settle(current());
      select(e.text);
      break;
    case EventKind::Name:
      names_.push_back(e.text);
      break;
    case EventKind::Block:
      blockSeen_ = true;
      hasAbout_ = e.number != 0;
      blockProblem_ = e.text;
      break;
    case EventKind::Listed:
      namesListed_ = e.number;
      break;
    case EventKind::AboutShown:
      aboutShown_ = e.text;
      break;
    case EventKind::RunBegins: {
      Unit& u = current();
      settle(u);
      u.result.runs = static_cast<int>(e.number);
      u.partial = u.result.name;
      // Loading is no command run: its replay is loading the module.
      u.running = u.result.name != kLoadUnit;
      ++runsBegun_;
      break;
    }
    case EventKind::Answer:
      current().partial += " " + e.text;
      break;
    case EventKind::Line:
      current().script.push_back(e.text);
      break;
    case EventKind::RunEnds: {
      Unit& u = current();
      if (u.running) u.script.push_back(u.partial);
      u.running = false;
      break;
    }
    case EventKind::Violation:
      if (e.number < standin::kRuleCount)
        current().pending.push_back({standin::kAllRules[e.number], e.text});
      break;
    case EventKind::Crash:
      crash_ = e.text;
      break;
    case EventKind::LoadFailed:
      loadFailed_ = true;
      loadError_ = e.text;
      break;
    case EventKind::World: {
      Unit& u = current();
      settle(u);
      u.world = e.number;
      u.script.clear();  // a fresh host and a fresh load: the replay starts here
      u.result.tried.worlds.insert(e.number);
      break;
    }
    case EventKind::Tried:
      noteTried(current().result.tried, e.number);
      break;
    case EventKind::Done:
      settle(current());
      done_ = true;
      break;
    case EventKind::OwnFailure:
      ownFailure_ = e.text;
      done_ = true;  // the worker's end is no break of the module's
      break;
    case EventKind::Began:
      began_ = true;
      break;
  }
}

void ResultCollector::endedEarly(standin::Rule rule, const std::string& why) {
  Unit& u = current();
  if (u.running) {
    u.script.push_back(u.partial);
    u.running = false;
  }
  // Breaks the run noted before are kept; the process's own is noted last.
  u.pending.push_back({rule, why});
  if (u.result.runs == 0) u.result.runs = 1;
  settle(u);
}

void ResultCollector::noteOutput(const std::string& unit, const std::string& text) {
  if (text.empty()) return;
  const std::string before = currentName_;
  select(unit);
  current().result.output += text;
  select(before);
}

std::vector<UnitResult> ResultCollector::results() const {
  std::vector<UnitResult> out;
  for (const std::string& name : order_) out.push_back(units_.at(name).result);
  return out;
}

UnitResult ResultCollector::result(const std::string& unit) const {
  auto it = units_.find(unit);
  return it == units_.end() ? UnitResult{unit, 0, {}, {}, {}, {}} : it->second.result;
}

}  // namespace standin::cli
