// What both platforms' workers share: the time-out's text, and the part run
// in the validator's own process.
#include "standin/validator/check_isolation.h"

#include <sstream>

#include "standin/drawing/shown_text.h"
#include "standin/host/host.h"
#include "standin/host/loader.h"
#include "standin/validator/module_block.h"
#include "standin/validator/module_fault.h"

namespace standin::cli {

std::string secondsText(double seconds) {
  std::ostringstream s;
  s << seconds << " s";
  return s.str();
}

// A worker's start is no run: a fresh process (under Windows this program
// started again, which a loaded machine may take seconds for) has this long
// beyond the time-out to begin its first run.
constexpr std::chrono::seconds kWorkerStart{60};

RunDeadline::RunDeadline(double seconds, const ResultCollector& results)
    : results_(results),
      limit_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds))),
      deadline_(Clock::now() + limit_ + kWorkerStart),
      runsSeen_(results.runsBegun()) {}

void RunDeadline::noteRuns() {
  if (results_.runsBegun() == runsSeen_) return;
  runsSeen_ = results_.runsBegun();
  deadline_ = Clock::now() + limit_;
}

std::chrono::milliseconds RunDeadline::left() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
}

void noteWorkerEnd(ResultCollector& results, bool timedOut, bool crashed, const std::string& how,
                   double timeoutSeconds) {
  if (timedOut)
    results.endedEarly(
        standin::Rule::RunTimedOut,
        "it did not return within " + secondsText(timeoutSeconds) + "; the worker was stopped");
  else if (!results.done())
    results.endedEarly(crashed ? standin::Rule::ModuleCrashed : standin::Rule::ModuleEndedProcess,
                       how);
}

// What a worker that never began wrote (its refusal of the command line,
// say), on one line and short.
constexpr size_t kUnbegunOutput = 600;

void refuseUnbegun(const ResultCollector& results, const ChildEnd& end) {
  if (results.began()) return;
  std::string said;
  for (char c : end.output.substr(0, kUnbegunOutput)) {
    if (c == '\r') continue;
    said += c == '\n' ? std::string("; ") : std::string(1, c);
  }
  while (said.size() >= 2 && said.compare(said.size() - 2, 2, "; ") == 0) said.resize(said.size() - 2);
  throw WorkerNotStarted{
      "a worker ended before it began its part, the module not yet loaded (" +
      (end.timedOut ? std::string("it was stopped at the deadline") : end.how) + ")" +
      (said.empty() ? std::string(", saying nothing") : ", saying: " + visibleBytes(said))};
}

namespace {
class CollectorSink : public EventSink {
 public:
  explicit CollectorSink(ResultCollector& results) : results_(results) {}
  void send(const Event& e) override { results_.take(e); }

 private:
  ResultCollector& results_;
};
}  // namespace

// Each handler or step called from inside ReqData lies a few frames deeper:
// about 2 KiB a call, and several times that where a sanitizer pads every
// frame.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kStackPerCall = 8u << 10;
#else
constexpr size_t kStackPerCall = 2u << 10;
#endif

size_t stackForCalls(int maxCalls) {
  return (512u << 10) + static_cast<size_t>(maxCalls > 0 ? maxCalls : 1) * kStackPerCall;
}

void runOnRunStack(int maxCalls, EventSink& sink, const std::function<void()>& work) {
  const size_t bytes = stackForCalls(maxCalls);
  if (runOnStack(bytes, work)) return;
  sink.send({EventKind::OwnFailure, 0,
             "no thread with a stack of " + std::to_string(bytes >> 20) + " MiB for --max-calls " +
                 std::to_string(maxCalls)});
  sink.flush();
}

void runPart(const CheckSetup& setup, PartChoice part, EventSink& sink, WorldHosts* prepared) {
  if (part.load) {
    runLoadPart(setup, sink);
    return;
  }
  if (part.name.empty()) {
    // The command's name, as the validator read it: entry `index` of the
    // module's name list.
    standin::Host host;
    standin::LoadedPlugin plugin = standin::loadPlugin(setup.path);
    ModuleBlock block = readModuleBlock(host, standin::imageRanges(plugin));
    standin::unloadPlugin(plugin);
    if (part.index < block.commands.size()) part.name = block.commands[part.index];
  }
  runOnRunStack(setup.maxCalls, sink,
                [&] { runCommandPart(setup, part.name, part.index, sink, prepared); });
}

void runPartIsolated(CheckSetup& setup, const WorkerStart& start, PartChoice part,
                     double timeoutSeconds, ResultCollector& results) {
  results.beginPart(part.load ? kLoadUnit : commandUnit(part.name));
  if (kChildIsACopy && !part.load && !setup.prepared)
    setup.prepared = prepareWorldHosts(setup.worlds);
  ChildJob job;
  job.body = [&](EventSink& sink) { runPart(setup, part, sink, setup.prepared.get()); };
  job.workerArgs = {"--worker-part", part.load ? std::string("load") : std::to_string(part.index)};
  ChildEnd end = runChild(start, job, timeoutSeconds, results);
  if (!results.ownFailure().empty()) throw WorkerNotStarted{results.ownFailure()};
  noteWorkerEnd(results, end.timedOut, end.crashed, end.how, timeoutSeconds);
  results.noteOutput(part.load ? kLoadUnit : commandUnit(part.name), end.output);
}

void runPartInProcess(const CheckSetup& setup, const PartChoice& part, ResultCollector& results) {
  results.beginPart(part.load ? kLoadUnit : commandUnit(part.name));
  CollectorSink sink(results);
  runPart(setup, part, sink);
}

}  // namespace standin::cli
