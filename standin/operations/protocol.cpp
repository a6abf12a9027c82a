// The rules of a command run: every handler and step (a frame) makes exactly
// one exit call, ReqData or CmdEnd, as its last host call and returns its
// result; a run ends with one CmdEnd and nothing pending; a run that never
// ends is cut off after a fixed number of frames.
#include <cstring>
#include <stdexcept>

#include "standin/operations/bits.h"
#include "standin/operations/host_impl.h"
#include "standin/platform/host_module.h"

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

}  // namespace

void Host::Impl::violate(std::string rule, std::string detail) {
  if (run.active)
    run.violations.push_back({std::move(rule), std::move(detail)});
  else
    outsideRuns.push_back({std::move(rule), std::move(detail)});
}

size_t Host::Impl::beginCall(const char* op, std::initializer_list<uint32_t> args) {
  size_t index = trace.begin(op, args, scan.active ? 1 : 0);
  if (options.describeCalls) describeArguments(index);
  bool registration = isRegistrationOp(op);
  if (!run.active) {
    if (!registration)
      violate("a host call outside a command run (only XPRegCmd and XPUnregCmd belong there)", op);
    return index;
  }
  if (registration)
    violate("XPRegCmd and XPUnregCmd belong to loading and unloading, not to a command run", op);
  if (run.cmdEnds > 0) {
    violate("a host call after CmdEnd", op);
  } else if (!run.frames.empty() && run.frames.back().exits > 0) {
    Frame& f = run.frames.back();
    violate(f.kind == FrameKind::About
                ? "a host call after the about entry's FormSt"
                : "a host call after the ReqData or CmdEnd of its handler or step",
            std::string(op) + " in " + frameName(f.kind));
  }
  if (scan.active && !allowedInScan(op))
    violate(
        "only EUndraw, EDraw, DLSelect, DLClone and DLErase may be called inside a scan procedure",
        op);
  return index;
}

size_t Host::Impl::traceSystemCall(const char* op, std::initializer_list<uint32_t> args) {
  size_t index = trace.begin(op, args, scan.active ? 1 : 0, true);
  if (options.describeCalls) describeArguments(index);
  return index;
}

void Host::Impl::noteExit(uint32_t result) {
  if (run.frames.empty()) return;
  Frame& f = run.frames.back();
  if (++f.exits == 2 && !options.lean)
    violate("a handler or step must make exactly one ReqData or CmdEnd call",
            std::string(frameName(f.kind)) + " made more than one");
  f.exitResult = result;
}

namespace {

// Calls a handler, a step or the about entry as one frame: it must make
// exactly one exit call, as its last host call, and return that call's
// result.
template <typename Call>
int32_t callFrame(Host::Impl& h, FrameKind kind, Call call) {
  h.run.frames.push_back({kind});
  ++h.run.framesCalled;
  int32_t r = call();
  Frame f = h.run.frames.back();
  h.run.frames.pop_back();
  // The run's result is what the procedure that ended it returned (when the
  // host calls steps from inside ReqData, the handler returns after it).
  if (f.endedRun || h.run.cmdEnds == 0) h.run.returned = r;
  if (h.options.lean) return r;
  if (f.exits == 0)
    h.violate(kind == FrameKind::About
                  ? "the about entry must call FormSt with output 3 exactly once"
                  : "a handler or step must make exactly one ReqData or CmdEnd call",
              std::string(frameName(kind)) + " made none");
  else if (static_cast<uint32_t>(r) != f.exitResult)
    h.violate(kind == FrameKind::About
                  ? "the about entry must return FormSt's result"
                  : "a handler or step must return the result of its ReqData or CmdEnd",
              std::string(frameName(kind)) + " returned " + hex(static_cast<uint32_t>(r), 8) +
                  ", the call gave " + hex(f.exitResult, 8));
  return r;
}

}  // namespace

int32_t Host::Impl::callHandler(xp::CmdProc proc, FrameKind kind) {
  return callFrame(*this, kind, [&] { return proc(); });
}

int32_t Host::Impl::callStep(xp::StepProc next, int32_t flag) {
  // Two values that the plug-in must not read: they differ at every call.
  ++stepValues;
  int32_t x = static_cast<int32_t>(0x51eb0000u ^ (stepValues * 0x9e3779b1u));
  int32_t y = static_cast<int32_t>(~static_cast<uint32_t>(x) ^ (stepValues << 20));
  return callFrame(*this, FrameKind::Step, [&] { return next(flag, x, y); });
}

void Host::Impl::drivePending() {
  while (run.pending && run.cmdEnds == 0 && !run.stopped) {
    if (run.framesCalled >= kFrameCap) {
      run.stopped = true;
      violate("a command run must end",
              "it was cut off after " + std::to_string(kFrameCap) + " handler and step calls");
      break;
    }
    PendingRequest p = *run.pending;
    run.pending.reset();
    answerRequest(p);
  }
}

void Host::Impl::beginRun(const std::string& command, const std::vector<Answer>& answers,
                          bool about) {
  if (run.active) throw std::logic_error("a run of " + command + " started inside another run");
  run = RunState{};
  run.command = command;
  run.active = true;
  run.about = about;
  run.answers = &answers;  // not copied: a selection answer may hold every id of the drawing
  scan = ScanState{};
  if (!options.lean && screenStale) redrawScreen();
  // The host's module as the options say now: a test may play a host
  // without SetPickA after the plug-in has registered.
  if (block != nullptr) {
    hostModule = hostModuleHandle(options.hasSetPickA);
    block->hostModule = hostModule;
  }
}

RunReport Host::Impl::endRun(const std::string& command, size_t traceMark) {
  if (!run.about) {
    if (run.cmdEnds == 0 && !run.stopped && !run.violations.empty() && run.framesCalled == 0) {
      // nothing ran: the violation already says why
    } else if (run.cmdEnds == 0 && !run.stopped) {
      violate("a command run must end with CmdEnd", "the run ended without it");
    }
    if (run.cmdEnds > 1)
      violate("a command run must end with exactly one CmdEnd",
              std::to_string(run.cmdEnds) + " calls");
    if (run.pending) violate("a run must end with no request pending", "a step was never called");
    if (run.nextAnswer < run.answers->size())
      violate("the script has answers the command never asked for",
              std::to_string(run.answers->size() - run.nextAnswer) + " left over");
  }
  if (!options.lean) checkRequestsUnchanged();
  undo.close();
  if (options.lean)
    screenStale = true;
  else
    checkInvariants();
  RunReport report;
  report.command = command;
  report.returned = run.returned;
  if (!options.lean) report.trace = trace.since(traceMark);
  report.requests = std::move(run.requests);
  report.formatted = std::move(run.formatted);
  report.violations = std::move(run.violations);
  run = RunState{};
  return report;
}

}  // namespace standin
