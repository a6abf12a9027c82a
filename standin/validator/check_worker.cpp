#include "standin/validator/check_worker.h"

#include <algorithm>
#include <optional>

#include "standin/host/host.h"
#include "standin/host/loader.h"
#include "standin/script/command_word.h"
#include "standin/validator/module_block.h"
#include "standin/validator/module_fault.h"
#include "standin/validator/seeded_runs.h"

namespace standin::cli {

const char* const kLoadUnit = "load and unload";
const char* const kAboutUnit = "about";

std::string commandUnit(const std::string& name) { return commandWord(name); }

namespace {

void send(EventSink& sink, EventKind kind, std::string text = {}, uint32_t number = 0) {
  sink.send({kind, number, std::move(text)});
}

void sendViolations(EventSink& sink, const std::vector<standin::Violation>& violations) {
  for (const standin::Violation& v : violations)
    send(sink, EventKind::Violation, v.detail, static_cast<uint32_t>(v.rule));
}

// A fresh host on the drawing with the module loaded, and the check's cap
// on calls per run.
struct CheckSession : Session {
  CheckSession(const CheckSetup& setup, const DrawingFile& drawing, std::string* error)
      : Session(drawing, setup.path, error) {
    started(setup);
  }
  CheckSession(const CheckSetup& setup, standin::Host& prepared, std::string* error)
      : Session(prepared, setup.path, error) {
    started(setup);
  }
  void started(const CheckSetup& setup) {
    host.options.maxCalls = setup.maxCalls;
    // A run's calls are checked as they are made; nothing here reads them
    // back (the thread notices' calls, made between runs, are still kept).
    host.options.traceRunCalls = false;
    noteModuleImage(standin::imageRanges(plugin));  // a fault's place
  }
  ~CheckSession() { noteModuleImage({}); }
};

// Passes a run's script lines and answers on as events, each answer out of
// the process before the module has it.
class EventWatcher : public RunWatcher {
 public:
  explicit EventWatcher(EventSink& sink) : sink_(sink) {}
  void line(const std::string& scriptLine) override { send(sink_, EventKind::Line, scriptLine); }
  void answer(const std::string& words) override {
    send(sink_, EventKind::Answer, words);
    sink_.flush();
  }

 private:
  EventSink& sink_;
};

// Between runs, as a process's threads come and go: thread attach, then
// thread detach. Neither may call the host (nor register again).
void deliverThreadNotices(CheckSession& s, int run, std::vector<standin::Violation>& broken) {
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

void runLoadPart(const CheckSetup& setup, EventSink& sink) {
  send(sink, EventKind::Unit, kLoadUnit);
  send(sink, EventKind::RunBegins, {}, 1);
  sink.flush();
  std::string error;
  CheckSession s(setup, setup.worlds.front().drawing, &error);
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
    send(sink, EventKind::Line, kCheckClockLine);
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

// What a run tried, told to the validator.
void sendTried(EventSink& sink, const SeededRun& run) {
  auto tried = [&](TriedWhat what, uint32_t value) {
    send(sink, EventKind::Tried, {}, triedNumber(what, value));
  };
  tried(TriedWhat::Timing, run.timing == standin::NextTiming::AfterReturn ? 0 : 1);
  for (int32_t kind : run.kindsAsked)
    tried(TriedWhat::Asked,
          kind == standin::Host::kColorDialog ? 0xffffffu : static_cast<uint32_t>(kind));
  if (run.cancelledAt != 0) tried(TriedWhat::CancelAt, static_cast<uint32_t>(run.cancelledAt));
  if (run.cancelledAgain) tried(TriedWhat::CancelAgain, 1);
  tried(TriedWhat::RecordsMoved, run.moves == standin::RecordMoves::AlsoAtRequests ? 2 : 1);
}

std::shared_ptr<WorldHosts> prepareWorldHosts(const std::vector<World>& worlds) {
  auto prepared = std::make_shared<WorldHosts>();
  for (const World& w : worlds) {
    prepared->hosts.push_back(std::make_unique<standin::Host>());
    prepareHost(w.drawing, *prepared->hosts.back());
    prepared->hosts.back()->setAside();
  }
  return prepared;
}

void runCommandPart(const CheckSetup& setup, const std::string& name, size_t index, EventSink& sink,
                    WorldHosts* prepared) {
  send(sink, EventKind::Unit, commandUnit(name));
  int deepest = 1;
  for (const WorldRuns& span : shareRuns(setup.worlds, setup.runs)) {
    send(sink, EventKind::World, setup.worlds[span.world].name, static_cast<uint32_t>(span.world));
    std::string error;
    std::optional<CheckSession> session;
    if (prepared != nullptr)
      session.emplace(setup, *prepared->hosts.at(span.world), &error);
    else
      session.emplace(setup, setup.worlds[span.world].drawing, &error);
    CheckSession& s = *session;
    send(sink, EventKind::Line, kCheckClockLine);
    EventWatcher watcher(sink);
    // Each world's answers from a seed of its own: its runs replay alone.
    SeededRuns seeded(name, commandSeed(setup.seed, index) ^ (span.world * 0x9e3779b97f4a7c15ull),
                      &watcher, span.first, deepest);
    for (int k = span.first; k < span.first + span.runs; ++k) {
      send(sink, EventKind::RunBegins, {}, static_cast<uint32_t>(k + 1));
      s.host.clearTrace();  // each run's trace is the run's report's
      sink.flush();
      SeededRun run = seeded.run(s.host);
      send(sink, EventKind::RunEnds);
      sendTried(sink, run);
      std::vector<standin::Violation> broken = std::move(run.report.violations);
      broken.insert(broken.end(), run.report.notes.begin(), run.report.notes.end());
      seeded.undo(s.host, run);
      if (!run.restored) broken.push_back({standin::Rule::UndoRestores, "after " + run.line});
      deliverThreadNotices(s, k + 1, broken);
      sendViolations(sink, broken);
    }
    deepest = seeded.deepest();
  }
  send(sink, EventKind::Done);
  sink.flush();
}

}  // namespace standin::cli
