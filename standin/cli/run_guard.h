// The tool's watch over the module while module code runs (a command's
// run, the about entry, loading and unloading): a crash, an end of the
// process by the module, or a run past the time-out is reported as the
// host rule it breaks, at the place that ran it, and the tool ends with
// exit 3 (kExitHostRule), as for any other broken rule.
//
//   replay.orvel:2:1: host rule broken in BREAK: ModuleCrashed
//   the module must not crash the host's process: access violation (...)
#pragma once

#include <string>

#include "standin/host/loader.h"

namespace standin::cli {

// Installs the watch, once, before the module is loaded.
void watchModule();

// The module, once loaded: under Windows its calls that end the process
// are taken over by the watch.
void watchLoadedModule(const standin::LoadedPlugin& plugin);

// Module code runs from here to leaveModule(). `place` begins the report
// ("replay.orvel:2:1: host rule broken in BREAK: "); timeoutSeconds: the
// longest it may run, 0 for no limit.
void enterModule(const std::string& place, double timeoutSeconds);
void leaveModule();

// The platform's side (run_guard_posix.cpp, run_guard_win32.cpp).
namespace guard {
void catchProcessEnd();  // a module's end of the process calls endedByModule()
void watchImage(void* handle);
void armTimer(double seconds);  // timedOut() when it fires
void disarmTimer();
void writeError(const char* text, size_t n);
[[noreturn]] void endNow(int code);
// Called by the platform's side.
void endedByModule(const char* how);
void crashedInModule(const char* how);
void timedOut();
}  // namespace guard

}  // namespace standin::cli
