// The scan commands as the benchmarks run them, with Google Benchmark
// (command_benchmarks.cpp) and with the portable timer (timing_main.cpp):
// each command's answers, its floor and its hand-written limit, one run of
// any of them on a stage, and the check that each comes out as its floor.
#pragma once

#include <string>
#include <vector>

#include "floors.h"
#include "limits/limits.h"
#include "stage.h"

namespace bench {

// What is run: the command as the plug-in has it; the command's run with
// its hand-written limit as the scan procedure; the same with a procedure
// that returns at once (the host loop's own cost); or the floor.
enum class Runner { Command, Limit, Empty, Floor };
const char* runnerName(Runner r);  // "scan", "limit", "empty", "floor"

// After a run, what puts the drawing back so that the next run does the
// same work: nothing (the cases alternate two answers instead), an undo, or
// the layer table as built (FIXLAYER, see drawing_mix.h).
enum class Reset { None, Undo, LayerTable };

struct FloorContext {
  floors::UndoLog log;
  floors::LayerMoves moves;
};

struct CommandCase {
  const char* command;
  Reset reset;
  std::vector<standin::Answer> (*answers)(int parity, const Stage& stage);
  void (*floor)(floors::Records& records, int parity, FloorContext& context);
  void (*limitKeys)(int parity, LimitKeys& keys);  // the answers, where the limit reads them
};

const std::vector<CommandCase>& commandCases();
const CommandCase& caseOf(const std::string& command);  // throws when there is none

// The limits module (bench/limits), loaded once (limits_module.h).
const Limits& limits();

// One case on one stage, run by one runner. A run uses the answers of
// `parity` (0 or 1), which the cases without a reset alternate.
class CaseRunner {
 public:
  CaseRunner(Stage& stage, const CommandCase& c, Runner runner);
  ~CaseRunner();
  CaseRunner(const CaseRunner&) = delete;
  CaseRunner& operator=(const CaseRunner&) = delete;

  void run(int parity);
  void reset();  // after a run of a case with a reset; never timed
  // Where one run from the drawing as built differs from one run of the
  // floor (empty when they agree); leaves the stage as built.
  std::string differenceFromFloor();

 private:
  Stage& stage_;
  const CommandCase& case_;
  Runner runner_;
  std::vector<standin::Answer> answers_[2];
  LimitScanProc proc_ = nullptr;  // the limit or the empty procedure
  FloorContext context_;
};

}  // namespace bench
