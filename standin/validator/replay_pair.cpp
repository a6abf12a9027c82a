#include "standin/validator/replay_pair.h"

#include <csignal>
#include <fstream>
#include <sstream>

#include "standin/validator/check_drawing.h"
#include "standin/validator/check_results.h"
#include "standin/script/output_plan.h"
#include "standin/script/script_runner.h"
#include "standin/host/loader.h"

namespace standin::cli {

namespace {
class StringSink : public TextSink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  void write(std::string_view piece) override { out_.append(piece); }

 private:
  std::string& out_;
};
}  // namespace

std::string drawingText(const DrawingFile& drawing) {
  standin::Host host;
  applyDrawing(drawing, host);
  std::string text;
  StringSink sink(text);
  writeDrawing(host, sink);
  return text;
}

ReplayOutcome runReplay(const std::string& module, const ReplayPair& pair,
                        const std::function<void(size_t)>& beforeLine) {
  ReplayOutcome outcome;
  std::ostringstream report;
  const std::string text = drawingText(pair.drawing);  // one host at a time
  standin::Host host;
  std::string error;
  if (!readDrawingText(text, "replay.json", host, &error)) {
    outcome.code = kExitBadInput;
    outcome.report = error;
    return outcome;
  }
  standin::LoadedPlugin plugin = standin::loadPlugin(module, &error);
  if (!plugin.ok()) {
    outcome.code = kExitBadInput;
    outcome.report = error;
    return outcome;
  }
  host.clearTrace();
  OutputPlan outputs;
  {
    ScriptRunner runner(host, "replay.orvel", report, report, false, outputs);
    bool goOn = true;
    for (size_t i = 0; i < pair.script.size() && goOn; ++i) {
      if (beforeLine) beforeLine(i);
      goOn = runner.runLine(pair.script[i], i + 1);
    }
    outcome.code = goOn ? runner.finish() : runner.exitCode();
    outcome.broken = runner.rulesBroken();
  }
  standin::unloadPlugin(plugin);
  outcome.report = report.str();
  return outcome;
}

bool outcomeBreaks(const ReplayOutcome& outcome, standin::Rule rule) {
  if (outcome.code != kExitHostRule) return false;
  for (const standin::Violation& v : outcome.broken)
    if (v.rule == rule) return true;
  return false;
}

bool endsTheProcess(standin::Rule rule) {
  return rule == standin::Rule::ModuleCrashed || rule == standin::Rule::ModuleEndedProcess ||
         rule == standin::Rule::RunTimedOut;
}

namespace {
const char* const kTrialUnit = "trial";
}  // namespace

void runTrial(const std::string& module, const ReplayPair& pair, standin::Rule rule,
              EventSink& sink) {
  sink.send({EventKind::Unit, 0, kTrialUnit});
  // The tool's runs take the host's default cap on calls.
  runOnRunStack(standin::HostOptions{}.maxCalls, sink, [&] {
    ReplayOutcome outcome = runReplay(module, pair, [&](size_t line) {
      sink.send({EventKind::RunBegins, static_cast<uint32_t>(line + 1), {}});
      sink.flush();  // the deadline starts again with each line
    });
    if (outcomeBreaks(outcome, rule))
      sink.send({EventKind::Violation, static_cast<uint32_t>(rule), {}});
    sink.send({EventKind::Done, 0, {}});
    sink.flush();
  });
}

bool readPairFiles(const std::string& base, ReplayPair* pair, std::string* error) {
  standin::Host read;
  if (!loadDrawingFile(base + ".json", read, error)) return false;
  pair->drawing = captureDrawing(read);
  std::ifstream script(base + ".orvel", std::ios::binary);
  if (!script) {
    *error = base + ".orvel: cannot be read";
    return false;
  }
  pair->script.clear();
  for (std::string line; std::getline(script, line);) pair->script.push_back(line);
  return true;
}

bool replayBreaks(const TrialSetup& setup, const ReplayPair& pair, standin::Rule rule) {
  ResultCollector results;
  results.beginPart(kTrialUnit);
  ChildJob job;
  job.body = [&](EventSink& sink) {
#ifndef _WIN32
    // A fault ends the trial by its signal, whatever handler (a
    // sanitizer's) would end it otherwise: how it ended is the verdict.
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP}) std::signal(sig, SIG_DFL);
#endif
    runTrial(setup.module, pair, rule, sink);
  };
#ifdef _WIN32
  // The worker is another process: the pair goes to it as files.
  const std::string base = setup.scratch + "/trial";
  {
    std::ofstream json(base + ".json", std::ios::binary | std::ios::trunc);
    std::ofstream script(base + ".orvel", std::ios::binary | std::ios::trunc);
    json << drawingText(pair.drawing);
    for (const std::string& line : pair.script) script << line << "\n";
    if (!json.flush() || !script.flush()) throw WorkerNotStarted{base + ": cannot be written"};
  }
  job.workerArgs = {"--worker-part", "trial", "--worker-trial", base, "--worker-rule",
                    std::to_string(static_cast<uint32_t>(rule))};
#endif
  ChildEnd end = runChild(setup.start, job, setup.timeoutSeconds, results);
  if (!results.ownFailure().empty()) throw WorkerNotStarted{results.ownFailure()};
  noteWorkerEnd(results, end.timedOut, end.crashed, end.how, setup.timeoutSeconds);
  for (const Break& b : results.result(kTrialUnit).breaks)
    if (b.rule == rule) return true;
  return false;
}

}  // namespace standin::cli
