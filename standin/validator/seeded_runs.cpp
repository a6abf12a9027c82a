/*
 * Runs one command repeatedly on a host, with answers drawn from a seeded generator, and builds
 * the script lines that replay those runs. A Session loads the module first; run() then snapshots
 * the drawing, runs the command and reports what happened. undo() compares with that single
 * snapshot, which the next run() overwrites, so it must be called before then.
 */
#include "standin/validator/seeded_runs.h"

#include <algorithm>
#include <utility>

#include "standin/script/command_word.h"
#include "standin/validator/check_answers.h"
#include "standin/validator/check_drawing.h"

namespace standin::cli {

// The third field is the weekday, 0 for Sunday. kCheckClockLine states the same moment for
// replays, so change both together.
const standin::xp::SystemTime kCheckClock = {2005, 3, 0, 6, 22, 30, 0, 0};
const char* const kCheckClockLine = "clock 2005-03-06 22:30";

// Seed 2, index 5 gives 2000011; unsigned overflow simply wraps.
uint64_t commandSeed(uint64_t seed, size_t index) { return seed * 1000003u + index; }

void prepareHost(const DrawingFile& drawing, standin::Host& host) {
  applyDrawing(drawing, host);
  host.setClockUtc(kCheckClock);
}

Session::Session(const DrawingFile& drawing, const std::string& path, std::string* error)
    : owned(std::make_unique<standin::Host>()), host(*owned) {
  prepareHost(drawing, host);
  plugin = standin::loadPlugin(path, error);
}

Session::Session(standin::Host& prepared, const std::string& path, std::string* error)
    : host(prepared) {
  host.makeCurrent();
  plugin = standin::loadPlugin(path, error);
}

// The module is unloaded while its host still exists, since `owned` is destroyed only after this
// body.
Session::~Session() {
  standin::unloadPlugin(plugin);
  if (!owned) host.setAside();
}

SeededRuns::SeededRuns(std::string command, uint64_t seed, RunWatcher* watcher, int firstRun,
                       int deepest)
    : command_(std::move(command)),
      rng_(seed),
      watcher_(watcher),
      done_(firstRun),
      deepest_(std::max(deepest, 1)),
      script_{kCheckClockLine} {}

void SeededRuns::addLine(std::string line) {
  if (watcher_) watcher_->line(line);
  script_.push_back(std::move(line));
}

SeededRun SeededRuns::run(standin::Host& host) {
  const int k = done_++;
  standin::NextTiming wanted =
      k % 2 == 0 ? standin::NextTiming::AfterReturn : standin::NextTiming::FromInsideReqData;
  if (wanted != timing_) {
    timing_ = wanted;
    addLine(timing_ == standin::NextTiming::AfterReturn ? "host timing after-return"
                                                        : "host timing inside");
  }
  host.options.timing = timing_;
  // Every run finds the records moved; every third one also as each request
  // is answered.
  standin::RecordMoves moves =
      k % 3 == 2 ? standin::RecordMoves::AlsoAtRequests : standin::RecordMoves::BetweenRuns;
  // moves_ starts as Stay, which is never chosen here, so the first run always writes this line.
  if (moves != moves_) {
    moves_ = moves;
    addLine(moves_ == standin::RecordMoves::BetweenRuns ? "host records move"
                                                        : "host records move-at-requests");
  }
  host.options.recordMoves = moves_;
  // Half the runs answer everything; the others cancel at one request,
  // each request in turn, and every other one of those cancels each
  // request that follows the cancel as well (a step that asks again).
  int cancelAt = k % 4 < 2 ? 0 : 1 + (k / 4) % deepest_;
  // With deepest_ at 3, runs 2 and 3 cancel request 1, runs 6 and 7 request 2, and runs 10 and 11
  // request 3; the last pair also cancels what follows, as 10 / 8 is odd.
  const bool cancelAgain = (k / 8) % 2 == 1;
  int requests = 0;
  SeededRun r;
  r.timing = timing_;
  r.moves = moves_;
  r.line = commandWord(command_);
  standin::Host::AnswerSource source = [&](int32_t kind) {
    MadeAnswer a;
    r.kindsAsked.push_back(kind);
    const bool request = kind != standin::Host::kColorDialog;
    // Colour dialogs are not counted and never cancelled. The count starts at 1, so a cancelAt of
    // 0 matches nothing.
    if (request && ++requests == cancelAt) {
      a = cancelAnswer();
      r.cancelledAt = requests;
    } else if (request && cancelAgain && r.cancelledAt != 0) {
      a = cancelAnswer();
      r.cancelledAgain = true;
    } else {
      a = randomAnswer(rng_, kind, host);
    }
    r.line += " " + a.words;
    if (watcher_) watcher_->answer(a.words);
    return a.answer;
  };
  host.snapshot(&before_);
  size_t undoBefore = host.undoSteps();
  r.report = host.run(command_, source);
  r.undoable = host.undoSteps() > undoBefore;
  deepest_ = std::max(deepest_, requests);
  // Bypasses addLine because the watcher already received the answers one by one.
  script_.push_back(r.line);
  return r;
}

void SeededRuns::undo(standin::Host& host, SeededRun& run) {
  if (!run.undoable || run.undone) return;
  host.undo();
  addLine("undo");
  run.undone = true;
  run.restored = host.matches(before_);
}

}  // namespace standin::cli
