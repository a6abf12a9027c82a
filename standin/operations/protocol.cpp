// The rules of a command run: every handler and step (a frame) makes exactly
// one exit call, ReqData or CmdEnd, as its last host call and returns its
// result, and keeps to stdcall; a run ends with one CmdEnd and nothing
// pending; a run that never ends is cut off after a fixed number of frames.
// One fault is reported once: a second exit call as a second exit, not also
// as a call after the first; a run left without CmdEnd by a broken step not
// also as a run without CmdEnd.
#include <cstring>
#include <stdexcept>

#include "standin/model/float_bits.h"
#include "standin/operations/host_core.h"
#include "standin/operations/platform_port.h"
#include "standin/operations/stdcall_call.h"

namespace standin {

namespace {

bool isRegistrationOp(const char* op) {
  return !std::strcmp(op, "XPRegCmd") || !std::strcmp(op, "XPUnregCmd");
}

bool allowedInScan(const char* op) {
  for (const char* ok : {"EUndraw", "EDraw", "DLSelect", "DLClone", "DLErase"})
    if (!std::strcmp(op, ok)) return true;
  return false;
}

// The call that ends a procedure of this kind.
bool isExitOp(FrameKind k, const char* op) {
  if (k == FrameKind::About) return !std::strcmp(op, "FormSt");
  return !std::strcmp(op, "ReqData") || !std::strcmp(op, "CmdEnd");
}

const char* frameName(FrameKind k) {
  switch (k) {
    case FrameKind::Handler:
      return "the handler";
    case FrameKind::Step:
      return "a step";
    case FrameKind::About:
      return "the about entry";
  }
  return "";
}

HostCore* currentCore = nullptr;

}  // namespace

HostCore::HostCore(HostOptions& hostOptions) : options(hostOptions) {
  if (currentCore != nullptr) throw std::logic_error("only one stand-in host at a time");
  currentCore = this;
  drawing.store = RecordStore(recordPages());  // pages a move can make unreadable
}

HostCore::~HostCore() {
  if (currentCore == this) currentCore = nullptr;
}

HostCore* HostCore::current() { return currentCore; }

void HostCore::setAside() {
  if (currentCore == this) currentCore = nullptr;
}

void HostCore::makeCurrent() {
  if (currentCore != nullptr && currentCore != this)
    throw std::logic_error("only one stand-in host at a time");
  currentCore = this;
}

void HostCore::violate(Rule rule, std::string detail) {
  Violation v{rule, std::move(detail), std::nullopt, std::nullopt, {}};
  if (ruleSeverity(rule) == Severity::Note) {
    if (run.active) run.notes.push_back(std::move(v));
    return;
  }
  (run.active ? run.violations : outsideRuns).push_back(std::move(v));
}

void HostCore::violateByAnswer(Rule rule, std::string detail, size_t met, std::string why) {
  std::vector<Violation>& list = run.active ? run.violations : outsideRuns;
  list.push_back({rule, std::move(detail), met, run.answersMet[met].request, std::move(why)});
}

size_t HostCore::beginCall(const char* op, std::initializer_list<uint32_t> args) {
  // A scan's own calls are checked as any other, and kept in the trace only
  // when asked (HostOptions::traceScanCalls); a run's, only when its calls
  // are kept at all (HostOptions::traceRunCalls).
  bool kept = (!run.active || options.traceRunCalls) &&
              (!scan.active || options.traceScanCalls || !allowedInScan(op));
  size_t index = kept ? trace.begin(op, args, scan.active ? 1 : 0) : kUntraced;
  if (kept && options.describeCalls) describeArguments(index);
  bool registration = isRegistrationOp(op);
  if (!run.active) {
    if (!registration) violate(Rule::CallOutsideRun, op);
    return index;
  }
  if (registration) violate(Rule::RegistrationInRun, op);
  checkCancelledStep(op);
  if (run.cmdEnds > 0) {
    violate(Rule::CallAfterCmdEnd, op);
  } else if (!run.frames.empty() && run.frames.back().exits > 0 &&
             !isExitOp(run.frames.back().kind, op)) {
    // A second exit call is reported as such when it is made (noteExit).
    Frame& f = run.frames.back();
    violate(f.kind == FrameKind::About ? Rule::AboutCallAfterFormSt : Rule::CallAfterExit,
            std::string(op) + " in " + frameName(f.kind));
  }
  // A nested DLScan is refused by DLScan itself, under its own rule.
  if (scan.active && !allowedInScan(op) && std::strcmp(op, "DLScan") != 0)
    violate(Rule::ScanOnlyOps, op);
  return index;
}

size_t HostCore::traceSystemCall(const char* op, std::initializer_list<uint32_t> args) {
  size_t index = kUntraced;
  if (!run.active || options.traceRunCalls) {
    index = trace.begin(op, args, scan.active ? 1 : 0, true);
    if (options.describeCalls) describeArguments(index);
  }
  if (run.active) checkCancelledStep(op);
  return index;
}

void HostCore::noteExit(uint32_t result) {
  if (run.frames.empty()) return;
  Frame& f = run.frames.back();
  if (++f.exits == 2 && checked())
    violate(f.kind == FrameKind::About ? Rule::AboutFormStOnce : Rule::OneExitCall,
            std::string(frameName(f.kind)) + " made more than one");
  f.exitResult = result;
}

void HostCore::checkPopped(FrameKind kind, uint32_t popped, uint32_t expected) {
  if (popped != expected)
    violate(Rule::Stdcall, std::string(frameName(kind)) + " took " + std::to_string(popped) +
                               " bytes of arguments off the stack, not " +
                               std::to_string(expected));
}

void HostCore::checkFrameEnd(const Frame& f, int32_t r) {
  if (f.exits == 0)
    violate(f.kind == FrameKind::About ? Rule::AboutFormStOnce : Rule::OneExitCall,
            std::string(frameName(f.kind)) + " made none");
  else if (static_cast<uint32_t>(r) != f.exitResult)
    violate(f.kind == FrameKind::About ? Rule::AboutReturnsFormSt : Rule::ReturnsExitResult,
            std::string(frameName(f.kind)) + " returned " + hex(static_cast<uint32_t>(r), 8) +
                ", the call gave " + hex(f.exitResult, 8));
}

namespace {

// Calls a handler, a step or the about entry as one frame: it must make
// exactly one exit call, as its last host call, return that call's result
// and take its arguments (32-bit words) off the stack. A lean run calls it
// directly; otherwise callStdcall measures what it pops.
template <typename Direct>
int32_t callFrame(HostCore& h, FrameKind kind, const void* proc, const uint32_t* args,
                  size_t count, Direct direct, bool cancelled = false) {
  h.run.frames.push_back({kind});
  h.run.frames.back().cancelled = cancelled;
  ++h.run.framesCalled;
  int32_t r;
  if (!h.checked()) {
    r = direct();
  } else {
    StdcallOutcome call = callStdcall(proc, args, count);
    r = call.result;
    h.checkPopped(kind, call.bytesPopped, static_cast<uint32_t>(count * sizeof(uint32_t)));
  }
  Frame f = h.run.frames.back();
  h.run.frames.pop_back();
  // The run's result is what the procedure that ended it returned (when the
  // host calls steps from inside ReqData, the handler returns after it).
  if (f.endedRun || h.run.cmdEnds == 0) h.run.returned = r;
  if (h.checked()) h.checkFrameEnd(f, r);
  return r;
}

}  // namespace

int32_t HostCore::callHandler(xp::CmdProc proc, FrameKind kind) {
  return callFrame(*this, kind, reinterpret_cast<const void*>(proc), nullptr, 0,
                   [&] { return proc(); });
}

int32_t HostCore::callStep(xp::StepProc next, int32_t flag) {
  // Two values that the plug-in must not read: they differ at every call.
  ++stepValues;
  int32_t x = static_cast<int32_t>(0x51eb0000u ^ (stepValues * 0x9e3779b1u));
  int32_t y = static_cast<int32_t>(~static_cast<uint32_t>(x) ^ (stepValues << 20));
  const uint32_t args[] = {word(flag), word(x), word(y)};
  return callFrame(*this, FrameKind::Step, reinterpret_cast<const void*>(next), args, 3,
                   [&] { return next(flag, x, y); }, flag != 0);
}

void HostCore::drivePending() {
  while (run.pending && run.cmdEnds == 0 && !run.stopped) {
    if (run.framesCalled >= options.maxCalls) {
      run.stopped = true;
      violate(Rule::RunEnds, "it was cut off after " + std::to_string(options.maxCalls) +
                                 " handler and step calls");
      break;
    }
    PendingRequest p = *run.pending;
    run.pending.reset();
    answerRequest(p);
  }
}

void HostCore::beginRun(const std::string& command, const std::vector<Answer>& answers,
                          bool about) {
  if (run.active) throw std::logic_error("a run of " + command + " started inside another run");
  run = RunState{};
  run.command = command;
  run.active = true;
  run.about = about;
  run.answers = &answers;  // not copied: a selection answer may hold every id of the drawing
  scan = ScanState{};
  // Unchecked, the run's writes would fault for nothing, and the next
  // checked run's check visits every record.
  if (!checked()) forgetRecords();
  if (options.recordMoves != RecordMoves::Stay) moveRecords();
  watchMadeRecords();
  showHeaderInTools();  // as the tools show it between runs
  if (checked() && screenStale) redrawScreen();
  // The host's module as the options say now: a test may play a host
  // without SetPickA after the plug-in has registered.
  if (block != nullptr) {
    hostModule = hostModuleHandle(options.hasSetPickA);
    block->hostModule = hostModule;
  }
}

RunReport HostCore::endRun(const std::string& command, size_t traceMark) {
  if (!run.about) {
    // Consequences of an earlier break (a step that made no exit, a request
    // without next, ...) are not reported again; nor when nothing ran.
    bool explained = run.framesCalled == 0 || run.stopped;
    for (const Violation& v : run.violations)
      explained = explained || ruleFault(v.rule) == Fault::Plugin;
    if (!explained) {
      if (run.cmdEnds == 0) violate(Rule::RunEndsWithCmdEnd, "the run ended without it");
      if (run.cmdEnds > 1) violate(Rule::OneCmdEnd, std::to_string(run.cmdEnds) + " calls");
      if (run.pending) violate(Rule::NothingPending, "a step was never called");
    }
    if (run.nextAnswer < run.answers->size())
      violate(Rule::AnswersLeftOver,
              std::to_string(run.answers->size() - run.nextAnswer) + " left over");
  }
  if (checked()) {
    checkRequestsUnchanged();
    checkSelfModuleKept("after the run");
  }
  undo.close();
  if (checked())
    checkInvariants();
  else
    screenStale = true;
  RunReport report;
  report.command = command;
  report.returned = run.returned;
  if (checked()) report.trace = trace.takeSince(traceMark);
  report.requests = std::move(run.requests);
  report.answers = std::move(run.answersMet);
  report.formatted = std::move(run.formatted);
  report.scans = std::move(run.scans);
  report.violations = std::move(run.violations);
  report.notes = std::move(run.notes);
  run = RunState{};
  return report;
}

}  // namespace standin
