// Each part of the validator's work (check_worker.h) in a process of its
// own, so that the module under test cannot take the validator down with
// it: natively a fork of this process; under Windows this program started
// again as a worker (CreateProcess), its events read from a pipe. A worker
// that crashes, that the module ends, or whose run goes on past the
// time-out (it is then killed) is a break of its own rule, noted in the
// unit and run where it happened.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "standin/validator/check_results.h"
#include "standin/validator/check_worker.h"

namespace standin::cli {

// Which part: the load part, or the command with that index and name.
struct PartChoice {
  bool load = true;
  size_t index = 0;
  std::string name;
};

// "1 s", "0.5 s": a time-out as the report shows it.
std::string secondsText(double seconds);

// The time-out of a worker's runs: each run has its seconds from when the
// validator saw it begin; before the first, the worker's own start has a
// minute more (a fresh process on a loaded machine).
class RunDeadline {
 public:
  RunDeadline(double seconds, const ResultCollector& results);
  // Starts the time-out again when a run has begun since the last look.
  void noteRuns();
  std::chrono::milliseconds left() const;
  bool passed() const { return left().count() <= 0; }

 private:
  using Clock = std::chrono::steady_clock;
  const ResultCollector& results_;
  Clock::duration limit_;
  Clock::time_point deadline_;
  uint64_t runsSeen_;
};

// How a worker's part ended when it did not finish: past the time-out, or
// ended by the module (`crashed`: by a fault), `how` saying in what way.
void noteWorkerEnd(ResultCollector& results, bool timedOut, bool crashed, const std::string& how,
                   double timeoutSeconds);

// How this program is started again as a worker (Windows): the check's own
// arguments, to which the part and the pipe are added.
struct WorkerStart {
  std::vector<std::string> checkArgs;  // after the word "check"
};

// Runs the part in a worker; its events go to `results`, and so does the
// break of a worker that ends before its part is done. timeoutSeconds: the
// longest a run may take.
void runPartIsolated(const CheckSetup& setup, const WorkerStart& start, PartChoice part,
                     double timeoutSeconds, ResultCollector& results);

// The worker's side under Windows: runs the part (a command by its index
// alone), its events written to the pipe handle given, a crash reported
// there before the process ends.
int runWorkerPart(const CheckSetup& setup, PartChoice part, const std::string& pipe);

// Runs the part in this process (--in-process): a module that crashes or
// hangs takes the validator with it, for a debugger to see.
void runPartInProcess(const CheckSetup& setup, const PartChoice& part, ResultCollector& results);

}  // namespace standin::cli
