// A run stopped from outside (Ctrl-C, kill, a closed terminal, a reader that
// went away) ends as cleanly as a failed one: the temporary files of its
// outputs are removed, nothing is renamed, the user is told which files were
// not written (and which were, when the signal came after their renames), and
// the tool dies of the same signal, so that the shell sees
// 130, 143, 129 or 141 as from any well-behaved program. (Under Windows it
// ends with those codes itself: the C runtime's own end is exit code 3, the
// tool's "a host rule broke".)
//
// What the handler needs is kept ready beforehand, in storage it may read
// without allocating: the temporary files' names and the message. The lists
// change only with the signals blocked.
#pragma once

#include <string>
#include <vector>

namespace standin::cli {

// Installs the handlers of SIGINT, SIGTERM, SIGHUP and SIGPIPE (under
// Windows SIGINT and SIGTERM).
void installInterruptHandlers();

// Those signals, by number, each with its name ("SIGINT").
struct InterruptSignal {
  int number;
  const char* name;
};
std::vector<InterruptSignal> interruptSignals();

// A temporary file that a signal must remove while it exists.
void addTemporaryFile(const std::string& path);
void removeTemporaryFile(const std::string& path);

// The outputs that a signal now would leave unwritten, as the user named
// them.
void addPendingOutput(const std::string& name);
void removePendingOutput(const std::string& name);  // once, where it was added twice
void clearPendingOutputs();
// An output put in place: no longer pending (once), and named from now on
// as written, so that a signal that comes after its rename says so.
void markOutputWritten(const std::string& name);

// A procedure the handler calls first, before it says anything (none by
// default): what must be set back before the tool dies, as a terminal's
// modes. It may call only what a signal handler may.
void setInterruptCleanup(void (*cleanup)());

// Holds the signals back over a stretch that must not be cut in two (the
// renames of a run's files); those that came meanwhile act at the end.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

}  // namespace standin::cli
