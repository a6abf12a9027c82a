#include "standin/validator/replay_pair.h"

#include <sstream>

#include "standin/validator/check_drawing.h"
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

ReplayOutcome runReplay(const std::string& module, const ReplayPair& pair) {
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
    for (size_t i = 0; i < pair.script.size() && goOn; ++i)
      goOn = runner.runLine(pair.script[i], i + 1);
    outcome.code = goOn ? runner.finish() : runner.exitCode();
  }
  standin::unloadPlugin(plugin);
  outcome.report = report.str();
  return outcome;
}

bool reportShowsRule(const std::string& report, standin::Rule rule) {
  // Each broken rule is a line of its own, its message then ": " and the
  // detail: a message that begins another's is not taken for it.
  const std::string message = standin::ruleMessage(rule);
  for (size_t at = report.find(message); at != std::string::npos;
       at = report.find(message, at + 1)) {
    size_t end = at + message.size();
    bool lineStart = at == 0 || report[at - 1] == '\n';
    bool lineEnd = end == report.size() || report[end] == '\n' || report[end] == ':';
    if (lineStart && lineEnd) return true;
  }
  return false;
}

bool endsTheProcess(standin::Rule rule) {
  return rule == standin::Rule::ModuleCrashed || rule == standin::Rule::ModuleEndedProcess ||
         rule == standin::Rule::RunTimedOut;
}

}  // namespace standin::cli
