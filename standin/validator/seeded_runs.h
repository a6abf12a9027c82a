// The validator's runs of one command, as both `check` and `diff` make them:
// a fresh host on the drawing with the module loaded into it (a Session),
// and run after run of the command with answers drawn from one seed: both
// step timings in turn, the records moved before every run (and in every
// third run at each request), every other pair of runs cancelled at one request
// (each request in turn), undo after every run that made an undo step. The
// lines of a script that replays the runs, from the start, grow with them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "standin/drawing/drawing_file.h"
#include "standin/host/host.h"
#include "standin/host/loader.h"
#include "standin/validator/check_random.h"

namespace standin::cli {

// The clock every checked run sees (GDATE reads it), and its script line.
extern const standin::xp::SystemTime kCheckClock;
extern const char* const kCheckClockLine;

// The seed of the runs of the module's command at `index`.
uint64_t commandSeed(uint64_t seed, size_t index);

// Makes a fresh host the drawing's, as every run of the validator finds it
// (the clock set to kCheckClock), before a module is loaded into it.
void prepareHost(const DrawingFile& drawing, standin::Host& host);

// A host on the drawing, the module loaded into it: a fresh one, or one
// made ready before with prepareHost (never run) and set aside, which is
// the current host until the session ends.
struct Session {
  Session(const DrawingFile& drawing, const std::string& path, std::string* error);
  Session(standin::Host& prepared, const std::string& path, std::string* error);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  std::unique_ptr<standin::Host> owned;  // a fresh host's
  standin::Host& host;
  standin::LoadedPlugin plugin;
};

struct SeededRun {
  std::string line;  // the command with its answers, as a script writes it
  standin::NextTiming timing = standin::NextTiming::AfterReturn;
  standin::RecordMoves moves = standin::RecordMoves::BetweenRuns;
  std::vector<int32_t> kindsAsked;  // each request's kind (Host::kColorDialog for the dialog)
  int cancelledAt = 0;              // the request cancelled, from 1 (0: none)
  bool cancelledAgain = false;      // a request after the cancel was cancelled too
  standin::RunReport report;
  bool undoable = false;  // the run made an undo step
  bool undone = false;    // which undo() has undone
  bool restored = true;   // and the drawing was again as the run found it
};

// Told of a run as it goes: the validator's worker passes each on before
// the module runs on, so that a module that takes the process down still
// leaves its replay.
class RunWatcher {
 public:
  virtual ~RunWatcher() = default;
  virtual void line(const std::string& scriptLine) = 0;  // a timing or undo line
  virtual void answer(const std::string& words) = 0;     // an answer, before the module has it
};

class SeededRuns {
 public:
  // firstRun: the index of the first run among the command's runs (each
  // run's timing and cancel follow from it); deepest: the most requests a
  // run of the command has made so far.
  SeededRuns(std::string command, uint64_t seed, RunWatcher* watcher = nullptr, int firstRun = 0,
             int deepest = 1);
  // The next run of the command on `host`.
  SeededRun run(standin::Host& host);
  // Undoes the run when it made an undo step, and notes whether the drawing
  // came back as it was.
  void undo(standin::Host& host, SeededRun& run);
  // The lines that replay every run so far, the clock first.
  const std::vector<std::string>& script() const { return script_; }
  int deepest() const { return deepest_; }

 private:
  void addLine(std::string line);

  std::string command_;
  CheckRandom rng_;
  RunWatcher* watcher_;
  int done_ = 0;
  int deepest_ = 1;  // the most requests a run of the command has made
  standin::NextTiming timing_ = standin::NextTiming::AfterReturn;
  standin::RecordMoves moves_ = standin::RecordMoves::Stay;
  std::vector<std::string> script_;
  // The drawing as the last run found it, kept from run to run, so that a
  // large drawing is copied, not allocated; its undo is compared with it in
  // place.
  standin::DrawingState before_;
};

}  // namespace standin::cli
