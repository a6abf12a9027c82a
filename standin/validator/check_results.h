// The validator's side of a worker's events: each unit's runs and the rules
// it broke, each with the first run that broke it and the script that
// replays that run. When a worker's process ends before its part is done,
// the break of the process (a crash, an exit, a run past the time-out) is
// noted in the unit and run where it happened, with the script up to there.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "standin/validator/check_events.h"
#include "standin/interface/rules.h"

namespace standin::cli {

// The first run of a unit that broke a rule, with the lines that replay it.
struct Break {
  standin::Rule rule;
  std::string detail;
  int run = 0;
  size_t world = 0;  // the world the run met (check_worlds.h); its script starts there
  std::vector<std::string> script;
  int runsBroken = 0;
  std::string replay;  // the command line that replays it (empty: loading the module)
};

// What a command's runs met: the worlds (their indexes), the timings,
// the kinds of request answered, the requests cancelled (from 1) and
// whether a request after a cancel was cancelled too.
struct TriedInRuns {
  std::set<size_t> worlds;
  std::set<int> timings;
  std::set<int32_t> kinds;
  std::set<int> cancelledAt;
  bool cancelledAgain = false;
  std::set<int> recordMoves;  // 1 at runs' starts, 2 also at requests
};

struct UnitResult {
  std::string name;
  int runs = 0;
  TriedInRuns tried;
  std::vector<Break> breaks;  // one per rule, in the order first broken
  std::vector<Break> notes;   // conventions left (Severity::Note), alike
  std::string output;         // what the module wrote to standard output and error in the part
};

class ResultCollector {
 public:
  ResultCollector() = default;
  ResultCollector(const ResultCollector&) = delete;  // it points into its own units
  ResultCollector& operator=(const ResultCollector&) = delete;
  // A part begins in a worker: its events, until it names another unit,
  // belong to `unit`.
  void beginPart(const std::string& unit);
  void take(const Event& e);
  // The worker's process ended before Done: `rule` broke in the run under
  // way (or the unit's last), for `why`.
  void endedEarly(standin::Rule rule, const std::string& why);
  // What the module wrote in a part (natively and under Windows the
  // worker's standard output and error), kept with the part's unit.
  void noteOutput(const std::string& unit, const std::string& text);

  bool done() const { return done_; }
  // The child sent Began: its end from then on is the part's.
  bool began() const { return began_; }
  uint64_t runsBegun() const { return runsBegun_; }
  const std::string& loadError() const { return loadError_; }
  bool loadFailed() const { return loadFailed_; }
  const std::string& crash() const { return crash_; }
  const std::string& ownFailure() const { return ownFailure_; }

  // What the load part found.
  const std::vector<std::string>& names() const { return names_; }
  size_t namesListed() const { return namesListed_; }
  bool blockSeen() const { return blockSeen_; }
  bool hasAbout() const { return hasAbout_; }
  const std::string& blockProblem() const { return blockProblem_; }
  const std::string& aboutShown() const { return aboutShown_; }

  // The units in the order first named, with what broke.
  std::vector<UnitResult> results() const;
  // One unit's result (empty when it never began).
  UnitResult result(const std::string& unit) const;

 private:
  struct Unit {
    UnitResult result;
    std::vector<std::string> script;
    std::string partial;  // the run under way's line, so far
    size_t world = 0;
    bool running = false;
    std::vector<std::pair<standin::Rule, std::string>> pending;  // the last run's breaks
  };
  Unit& current() {
    if (current_ == nullptr) select(currentName_);
    return *current_;
  }
  void select(const std::string& name);  // the unit current() gives, made when new
  void settle(Unit& u);  // notes the pending breaks of its last run
  static void noteTried(TriedInRuns& t, uint32_t number);

  std::map<std::string, Unit> units_;
  std::vector<std::string> order_;
  std::string currentName_;
  Unit* current_ = nullptr;  // currentName_'s (a map's elements stay where they are)
  uint64_t runsBegun_ = 0;
  bool done_ = false;
  bool began_ = false;
  bool loadFailed_ = false;
  std::string loadError_;
  std::string crash_;
  std::string ownFailure_;
  std::vector<std::string> names_;
  size_t namesListed_ = 0;
  bool blockSeen_ = false;
  bool hasAbout_ = false;
  std::string blockProblem_;
  std::string aboutShown_;
};

}  // namespace standin::cli
