#include "standin/cli/check/check_worker.h"

#include <algorithm>

#include "standin/cli/check/check_answers.h"
#include "standin/cli/check/check_drawing.h"
#include "standin/cli/check/check_random.h"
#include "standin/cli/check/module_block.h"
#include "standin/host.h"
#include "standin/loader.h"

namespace orvel_cli {

const char* const kLoadUnit = "load and unload";
const char* const kAboutUnit = "about";

namespace {

// The clock every check runs with (GDATE reads it), and its script line.
const standin::xp::SystemTime kClock = {2005, 3, 0, 6, 22, 30, 0, 0};
const char* const kClockLine = "clock 2005-03-06 22:30";

// What the number means depends on the kind: the run for RunBegins, the rule for Violation, the
// names counted for Listed, and 1 or 0 for an about entry in Block.
void send(EventSink& sink, EventKind kind, std::string text = {}, uint32_t number = 0) {
  sink.send({kind, number, std::move(text)});
}

void sendViolations(EventSink& sink, const std::vector<standin::Violation>& violations) {
  for (const standin::Violation& v : violations)
    send(sink, EventKind::Violation, v.detail, static_cast<uint32_t>(v.rule));
}

// A fresh host on the drawing, the module loaded into it.
struct Session {
  standin::Host host;
  standin::LoadedPlugin plugin;
  Session(const CheckSetup& setup, std::string* error) : Session(setup.drawing, setup.path, error) {
    host.options.maxCalls = setup.maxCalls;
  }
  Session(const DrawingFile& drawing, const std::string& path, std::string* error) {
    applyDrawing(drawing, host);
    host.setClockUtc(kClock);
    plugin = standin::loadPlugin(path, error);
  }
  ~Session() { standin::unloadPlugin(plugin); }
};

// Between runs, as a process's threads come and go: thread attach, then
// thread detach. Neither may call the host (nor register again).
void deliverThreadNotices(Session& s, int run, std::vector<standin::Violation>& broken) {
  for (uint32_t reason : {2u, 3u}) {
    size_t mark = s.host.trace().size();
    standin::callEntryPoint(s.plugin, s.plugin.handle, reason, nullptr);
    const std::vector<standin::TraceCall>& trace = s.host.trace();
    for (size_t i = mark; i < trace.size(); ++i)
      if (!trace[i].system) {
        broken.push_back({standin::Rule::ThreadNoticeQuiet,
                          trace[i].op + " at thread " + (reason == 2 ? "attach" : "detach") +
                              ", after run " + std::to_string(run)});
        break;
      }
  }
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

uint64_t commandSeed(uint64_t seed, size_t index) { return seed * 1000003u + index; }

void runLoadPart(const CheckSetup& setup, EventSink& sink) {
  send(sink, EventKind::Unit, kLoadUnit);
  send(sink, EventKind::RunBegins, {}, 1);
  sink.flush();
  std::string error;
  Session s(setup, &error);
  if (!s.plugin.ok()) {
    // A module whose entry point refused the load broke a rule; any other
    // that cannot be loaded is no module to check.
    if (s.host.violationsOutsideRuns().empty()) {
      send(sink, EventKind::LoadFailed, error);
    } else {
      send(sink, EventKind::Block, "the module refused to load: " + error, 0);
      sendViolations(sink, s.host.violationsOutsideRuns());
    }
    send(sink, EventKind::Done);
    sink.flush();
    return;
  }
  ModuleBlock block = readModuleBlock(s.host, standin::imageRanges(s.plugin));
  for (const std::string& name : block.commands) send(sink, EventKind::Name, name);
  send(sink, EventKind::Listed, {}, static_cast<uint32_t>(block.namesListed));
  send(sink, EventKind::Block, block.problem, block.hasAbout ? 1 : 0);
  if (block.hasAbout) {
    send(sink, EventKind::Unit, kAboutUnit);
    send(sink, EventKind::Line, kClockLine);
    send(sink, EventKind::RunBegins, {}, 1);
    sink.flush();
    size_t shownBefore = s.host.messages().size();
    standin::RunReport r = s.host.runAbout();
    send(sink, EventKind::RunEnds);
    sendViolations(sink, r.violations);
    sendViolations(sink, r.notes);
    if (s.host.messages().size() > shownBefore)
      send(sink, EventKind::AboutShown, firstLine(s.host.messages().back()));
    send(sink, EventKind::Unit, kLoadUnit);
  }
  sink.flush();
  standin::unloadPlugin(s.plugin);
  sendViolations(sink, s.host.violationsOutsideRuns());
  if (!block.registered)
    send(sink, EventKind::Violation, "at load",
         static_cast<uint32_t>(standin::Rule::NotRegistered));
  for (const standin::Violation& v : block.breaks)
    send(sink, EventKind::Violation, v.detail, static_cast<uint32_t>(v.rule));
  send(sink, EventKind::Done);
  sink.flush();
}

void runCommandPart(const CheckSetup& setup, const std::string& name, size_t index,
                    EventSink& sink) {
  send(sink, EventKind::Unit, name);
  std::string error;
  Session s(setup, &error);
  send(sink, EventKind::Line, kClockLine);
  CheckRandom rng(commandSeed(setup.seed, index));
  standin::NextTiming timing = standin::NextTiming::AfterReturn;
  int deepest = 1;  // the most requests a run of the command has made
  for (int k = 0; k < setup.runs; ++k) {
    send(sink, EventKind::RunBegins, {}, static_cast<uint32_t>(k + 1));
    standin::NextTiming wanted =
        k % 2 == 0 ? standin::NextTiming::AfterReturn : standin::NextTiming::FromInsideReqData;
    if (wanted != timing) {
      timing = wanted;
      send(sink, EventKind::Line,
           timing == standin::NextTiming::AfterReturn ? "host timing after-return"
                                                      : "host timing inside");
    }
    s.host.options.timing = timing;
    // Half the runs answer everything; the others cancel at one request,
    // each request in turn.
    int cancelAt = k % 4 < 2 ? 0 : 1 + (k / 4) % deepest;
    int requests = 0;
    std::string line = name;
    standin::Host::AnswerSource source = [&](int32_t kind) {
      MadeAnswer a;
      if (kind != standin::Host::kColorDialog && ++requests == cancelAt)
        a = cancelAnswer();
      else
        a = randomAnswer(rng, kind, s.host);
      line += " " + a.words;
      send(sink, EventKind::Answer, a.words);
      sink.flush();  // the module runs on with this answer
      return a.answer;
    };
    standin::DrawingState before = s.host.snapshot();
    size_t undoBefore = s.host.undoSteps();
    s.host.clearTrace();  // each run's trace is the run's report's
    sink.flush();
    standin::RunReport report = s.host.run(name, source);
    deepest = std::max(deepest, requests);
    send(sink, EventKind::RunEnds);
    std::vector<standin::Violation> broken = std::move(report.violations);
    broken.insert(broken.end(), report.notes.begin(), report.notes.end());
    if (s.host.undoSteps() > undoBefore) {
      s.host.undo();
      send(sink, EventKind::Line, "undo");
      if (s.host.snapshot() != before)
        broken.push_back({standin::Rule::UndoRestores, "after " + line});
    }
    deliverThreadNotices(s, k + 1, broken);
    sendViolations(sink, broken);
  }
  send(sink, EventKind::Done);
  sink.flush();
}

}  // namespace orvel_cli
