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
#include <functional>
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
  std::string program;                 // the program to start; empty: this one
  std::vector<std::string> checkArgs;  // the tool's, after its name: the word "check" among them
};

// The validator's own failure, never the module's: no pipe, no fork, no
// process could be made for a worker or a trial.
struct WorkerNotStarted {
  std::string why;
};

// A child with a deadline, the one way the validator runs work apart from
// itself: natively a fork that runs `body`, under Windows this program
// started again with `start`'s arguments and `workerArgs` (its part), whose
// worker runs the same body. Either way the child's events go to
// `results`, read under a RunDeadline; a child still running at the
// deadline is killed.
struct ChildJob {
  std::function<void(EventSink&)> body;  // natively, in the fork
  std::vector<std::string> workerArgs;   // under Windows: "--worker-part", ... after the check's
};
struct ChildEnd {
  bool timedOut = false;
  bool crashed = false;  // by a fault (its record in results.crash(), where the worker sent it)
  std::string how;       // "exit code 7", the fault, ...
  std::string output;    // what the child wrote to its standard output and error (the module's)
};
// Throws WorkerNotStarted when no child can be made, and when the child
// ended (or reached the deadline) before it sent Began: a worker that
// refused its own command line, or could not read the drawing or the pair
// it was given, failed before the module was loaded.
ChildEnd runChild(const WorkerStart& start, const ChildJob& job, double timeoutSeconds,
                  ResultCollector& results);
// runChild's last look: throws WorkerNotStarted, with how the child ended
// and what it wrote, when it ended before it sent Began.
void refuseUnbegun(const ResultCollector& results, const ChildEnd& end);

// Whether a child's body runs in a copy of this process (natively a fork),
// holding what this process held when it started.
extern const bool kChildIsACopy;

// Runs the part in a worker; its events go to `results`, and so does the
// break of a worker that ends before its part is done, and the module's
// output (ResultCollector::noteOutput). timeoutSeconds: the
// longest a run may take. Where the worker is a copy of this process, the
// first command's part makes setup.prepared for every command's worker to
// inherit. Throws WorkerNotStarted.
void runPartIsolated(CheckSetup& setup, const WorkerStart& start, PartChoice part,
                     double timeoutSeconds, ResultCollector& results);

// The stack a worker's runs get: the host calls a step from inside ReqData,
// so each handler and step call of a run may be a frame deeper, up to
// --max-calls of them (each takes about half a KiB natively and under
// Windows: this gives four times that).
size_t stackForCalls(int maxCalls);

// Runs `work` on a thread whose stack takes `maxCalls` calls; when no such
// thread can be made, sends the validator's own failure instead.
void runOnRunStack(int maxCalls, EventSink& sink, const std::function<void()>& work);

// What a worker does for its part: loading, or the command's runs (a
// command named by its index alone is looked up in the module's list), on
// this process's copy of the prepared world hosts when there are any.
void runPart(const CheckSetup& setup, PartChoice part, EventSink& sink,
             WorldHosts* prepared = nullptr);

// The worker's side under Windows: runs `body`, its events written to the
// pipe handle given, a crash reported there before the process ends.
int runAsWorker(const std::string& pipe, const std::function<void(EventSink&)>& body);

// Runs the part in this process (--in-process): a module that crashes or
// hangs takes the validator with it, for a debugger to see.
void runPartInProcess(const CheckSetup& setup, const PartChoice& part, ResultCollector& results);

#ifdef _WIN32
// `arg` in double quotes, as the C run-time splits a command line again
// (backslashes doubled before a quote and at the end, quotes escaped):
// for a worker's command line and a replay's line for cmd.exe.
std::string runtimeQuoted(const std::string& arg);
#endif

}  // namespace standin::cli
