// The tool's watch under Windows: an end of the process by the module is
// seen by the program's own TLS callback, which the system calls as the
// process detaches (ExitProcess from the module, or the C run-time's exit);
// the time-out by a timer-queue timer.
#include <windows.h>

#include "standin/cli/run_guard.h"

namespace standin::cli::guard {

namespace {

HANDLE timer = nullptr;

void NTAPI onProcessEvent(PVOID, DWORD reason, PVOID) {
  if (reason == DLL_PROCESS_DETACH) endedByModule("it ended the process (ExitProcess or exit)");
}

VOID CALLBACK onTimer(PVOID, BOOLEAN) { timedOut(); }

}  // namespace

void catchProcessEnd() {}

void armTimer(double seconds) {
  auto ms = static_cast<DWORD>(seconds * 1000 + 0.5);
  CreateTimerQueueTimer(&timer, nullptr, onTimer, nullptr, ms == 0 ? 1 : ms, 0,
                        WT_EXECUTEONLYONCE);
}

void disarmTimer() {
  if (timer == nullptr) return;
  DeleteTimerQueueTimer(nullptr, timer, INVALID_HANDLE_VALUE);
  timer = nullptr;
}

void writeError(const char* text, size_t n) {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  while (n > 0) {
    DWORD written = 0;
    if (!WriteFile(err, text, static_cast<DWORD>(n), &written, nullptr) || written == 0) return;
    text += written;
    n -= written;
  }
}

void endNow(int code) {
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  for (;;) Sleep(INFINITE);
}

}  // namespace standin::cli::guard

// The program's TLS callback (the C run-time's TLS directory lists every
// callback of the .CRT$XL sections).
extern "C" __attribute__((section(".CRT$XLY"), used))
const PIMAGE_TLS_CALLBACK orvelProcessEventCallback = standin::cli::guard::onProcessEvent;
