#include "standin/drawing/interrupts.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace standin::cli {

namespace {

const InterruptSignal kSignals[] = {
    {SIGINT, "SIGINT"},
    {SIGTERM, "SIGTERM"},
#ifndef _WIN32
    {SIGHUP, "SIGHUP"},
    {SIGPIPE, "SIGPIPE"},
#endif
};


// Read by the handler: plain arrays of C strings, replaced whole.
struct Registry {
  std::vector<std::string> temporaries, pending, written;
  // The handler's copies, rebuilt on every change.
  const char* const* temporaryNames = nullptr;
  size_t temporaryCount = 0;
  const char* pendingText = nullptr;  // " a.json plan.json", or ""
  const char* writtenText = nullptr;  // the same of the files put in place
};
Registry& registry() {
  static Registry r;
  return r;
}
#ifndef _WIN32
pid_t installedIn = 0;
#endif

// Called with the signals held, after every change.
void rebuild() {
  Registry& r = registry();
  static std::vector<const char*> names;
  static std::string text, writtenText;
  names.clear();
  for (const std::string& t : r.temporaries) names.push_back(t.c_str());
  text.clear();
  for (const std::string& p : r.pending) text += " " + p;
  writtenText.clear();
  for (const std::string& w : r.written) writtenText += " " + w;
  r.temporaryNames = names.data();
  r.temporaryCount = names.size();
  r.pendingText = text.c_str();
  r.writtenText = writtenText.c_str();
}

void say(const char* text) {
  size_t n = std::strlen(text);
#ifdef _WIN32
  _write(2, text, static_cast<unsigned>(n));
#else
  while (n > 0) {
    ssize_t w = ::write(2, text, n);
    if (w <= 0) return;
    text += w;
    n -= static_cast<size_t>(w);
  }
#endif
}

const char* signalWords(int sig) {
  switch (sig) {
    case SIGINT:
      return "interrupted (SIGINT)";
    case SIGTERM:
      return "terminated (SIGTERM)";
#ifndef _WIN32
    case SIGHUP:
      return "the terminal hung up (SIGHUP)";
    case SIGPIPE:
      return "standard output was closed by its reader (SIGPIPE)";
#endif
    default:
      return "stopped by a signal";
  }
}

void (*volatile interruptCleanup)() = nullptr;

extern "C" void onInterrupt(int sig) {
#ifndef _WIN32
  // A child of the tool (one that runs a module apart) leaves the files to
  // the tool itself.
  if (getpid() == installedIn) {
#endif
    if (interruptCleanup != nullptr) interruptCleanup();
    Registry& r = registry();
    for (size_t i = 0; i < r.temporaryCount; ++i) {
#ifdef _WIN32
      _unlink(r.temporaryNames[i]);
#else
    unlink(r.temporaryNames[i]);
#endif
    }
    say("orvel-host: ");
    say(signalWords(sig));
    const bool pending = r.pendingText && *r.pendingText;
    if (r.writtenText && *r.writtenText) {
      // The signal waited for the renames (or came after a save): what is
      // in place is said to be.
      say(": stopped after writing:");
      say(r.writtenText);
      if (pending) {
        say("; not written:");
        say(r.pendingText);
      }
    } else if (pending) {
      say(": stopped, nothing was written:");
      say(r.pendingText);
    } else {
      say(": stopped");
    }
    say("\n");
#ifndef _WIN32
  }
  std::signal(sig, SIG_DFL);
  std::raise(sig);
#else
  // The C runtime's own end for these signals is exit code 3, which is
  // this tool's "a host rule broke": end as a shell reports a signal's end
  // elsewhere, 128 and its number.
  _exit(128 + sig);
#endif
}

}  // namespace

std::vector<InterruptSignal> interruptSignals() {
  return {std::begin(kSignals), std::end(kSignals)};
}

void setInterruptCleanup(void (*cleanup)()) { interruptCleanup = cleanup; }

void installInterruptHandlers() {
#ifndef _WIN32
  installedIn = getpid();
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  for (const InterruptSignal& s : kSignals) sigaddset(&action.sa_mask, s.number);
  for (const InterruptSignal& s : kSignals) {
    const int sig = s.number;
    struct sigaction old {};
    // A signal ignored by whoever started the tool (nohup, a shell's
    // background job) stays ignored.
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &action, nullptr);
  }
#else
  for (const InterruptSignal& s : kSignals) std::signal(s.number, onInterrupt);
#endif
}

// Takes the first `name` out of `names`, if there.
static void eraseFirst(std::vector<std::string>& names, const std::string& name) {
  auto it = std::find(names.begin(), names.end(), name);
  if (it != names.end()) names.erase(it);
}

// Each change holds the signals from the first byte changed to the
// handler's new copies: the handler never sees a name half moved.
void addTemporaryFile(const std::string& path) {
  InterruptsHeld held;
  registry().temporaries.push_back(path);
  rebuild();
}

void removeTemporaryFile(const std::string& path) {
  InterruptsHeld held;
  eraseFirst(registry().temporaries, path);
  rebuild();
}

void addPendingOutput(const std::string& name) {
  InterruptsHeld held;
  registry().pending.push_back(name);
  rebuild();
}

void removePendingOutput(const std::string& name) {
  InterruptsHeld held;
  eraseFirst(registry().pending, name);
  rebuild();
}

void markOutputWritten(const std::string& name) {
  InterruptsHeld held;
  eraseFirst(registry().pending, name);
  registry().written.push_back(name);
  rebuild();
}

void clearPendingOutputs() {
  InterruptsHeld held;
  registry().pending.clear();
  rebuild();
}

#ifndef _WIN32
namespace {
sigset_t heldSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const InterruptSignal& s : kSignals) sigaddset(&set, s.number);
  return set;
}
int heldDepth = 0;
sigset_t heldBefore;
}  // namespace

InterruptsHeld::InterruptsHeld() {
  if (heldDepth++ == 0) {
    sigset_t set = heldSet();
    sigprocmask(SIG_BLOCK, &set, &heldBefore);
  }
}
InterruptsHeld::~InterruptsHeld() {
  if (--heldDepth == 0) sigprocmask(SIG_SETMASK, &heldBefore, nullptr);
}
#else
// Windows runs a console's Ctrl-C handler on a thread of its own; the
// registry is changed seldom enough that the tool does not guard it there.
InterruptsHeld::InterruptsHeld() {}
InterruptsHeld::~InterruptsHeld() {}
#endif

}  // namespace standin::cli
