// What one run did, as `orvel-host diff` compares it: a list of named items
// ("entity 5 lineWidth" -> "0.5 -> 0.75", "call 3" -> "EDraw(entity 5)")
// that say everything the run changed or asked for: the records field by
// field, the header, the layer table, variables, the selection, messages,
// undo steps, every request and every host call. Two runs did the same when
// their items are the same; an item present in one list only is a
// difference too. Every value is one line of visible text, so a list can be
// written to a file and read back unchanged.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "standin/drawing/change_report.h"
#include "standin/validator/seeded_runs.h"
#include "standin/host/host.h"

namespace standin::cli {

// A host rule a run broke: the rule, and its item's text ("Rule: detail").
struct BrokenRule {
  standin::Rule rule;
  std::string shown;
  bool operator==(const BrokenRule&) const = default;
};

using EffectItem = std::pair<std::string, std::string>;

struct RunEffect {
  std::string command;              // a command, "about", or "load and unload"
  int run = 0;                      // 1, 2, ... for a command's runs; 0 otherwise
  std::vector<std::string> script;  // the script lines this run added (for replays)
  std::vector<EffectItem> items;    // in the order made, the rules broken apart
  // The rules it broke, in the order broken.
  std::vector<BrokenRule> broken{};

  void add(std::string key, std::string value) {
    items.emplace_back(std::move(key), std::move(value));
  }
  // The items as two runs are compared: `items`, then each rule broken as
  // an item of its own ("broken 1" -> "OneExitCall: ...").
  std::vector<EffectItem> compared() const;
  // "FS2FS, run 3", "about", "load and unload"
  std::string title() const;
  bool operator==(const RunEffect&) const = default;
};

// The items of a run: what changed from `before` to `after` in `host`, its
// requests and calls, and (for a seeded run) its undo and broken rules.
void addRunItems(RunEffect& effect, const HostState& before, const HostState& after,
                 const standin::Host& host, const standin::RunReport& report);
void addUndoItems(RunEffect& effect, const SeededRun& run);
void addBrokenItems(RunEffect& effect, const std::vector<standin::Violation>& broken);
// An item's key for the rule broken `number`th (counted from 1) in a run.
std::string brokenItemKey(size_t number);

}  // namespace standin::cli
