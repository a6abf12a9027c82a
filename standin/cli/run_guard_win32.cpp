// The tool's watch under Windows: the module's imports of the calls that
// end the process (ExitProcess and TerminateProcess, and the C run-time's
// exit and _exit) are pointed at the watch's own, which report the end with
// its exit code (a program's own process-detach notice never comes: the
// system calls an executable's TLS callbacks at attach only); the time-out
// by a timer-queue timer.
#include <windows.h>

#include <cctype>
#include <cstring>

#include "standin/validator/module_fault.h"
#include "standin/cli/run_guard.h"

namespace standin::cli::guard {

namespace {

HANDLE timer = nullptr;

void endedWith(UINT code) {
  FaultText t;
  t.add("exit code ");
  t.decimal(code);
  t.text[t.n < sizeof t.text ? t.n : sizeof t.text - 1] = 0;
  endedByModule(t.text);
  ExitProcess(code);  // outside a run, the end the module asked for
}
void WINAPI exitProcess(UINT code) { endedWith(code); }

// TerminateProcess on this process: an end, or with an exception's status
// (a fail-fast, which no filter sees) a crash.
BOOL WINAPI terminateProcess(HANDLE process, UINT code) {
  if (GetProcessId(process) == GetCurrentProcessId()) {
    if (code < 0xC0000000u) endedWith(code);
    FaultText t;
    t.add("the process ended with exception ");
    t.hex(code);
    t.add(" (a fail-fast, which no exception filter sees)");
    t.text[t.n < sizeof t.text ? t.n : sizeof t.text - 1] = 0;
    crashedInModule(t.text);
  }
  return TerminateProcess(process, code);
}
void __cdecl exitRuntime(int code) { endedWith(static_cast<UINT>(code)); }

bool sameName(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}

// The replacement for an imported procedure that ends the process, or null.
void* replacementFor(const char* library, const char* name) {
  if (sameName(library, "kernel32.dll") && std::strcmp(name, "ExitProcess") == 0)
    return reinterpret_cast<void*>(exitProcess);
  if (sameName(library, "kernel32.dll") && std::strcmp(name, "TerminateProcess") == 0)
    return reinterpret_cast<void*>(terminateProcess);
  const bool runtime = sameName(library, "msvcrt.dll") || std::strncmp(library, "api-ms-win-crt", 14) == 0;
  if (runtime && (std::strcmp(name, "exit") == 0 || std::strcmp(name, "_exit") == 0))
    return reinterpret_cast<void*>(exitRuntime);
  return nullptr;
}

VOID CALLBACK onTimer(PVOID, BOOLEAN) { timedOut(); }

}  // namespace

void catchProcessEnd() {}

void watchImage(void* handle) {
  auto* base = static_cast<unsigned char*>(handle);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (dir.VirtualAddress == 0) return;
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
       d->Name != 0; ++d) {
    const char* library = reinterpret_cast<const char*>(base + d->Name);
    DWORD names = d->OriginalFirstThunk != 0 ? d->OriginalFirstThunk : d->FirstThunk;
    auto* name = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + names);
    auto* slot = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + d->FirstThunk);
    for (; name->u1.AddressOfData != 0; ++name, ++slot) {
      if ((name->u1.Ordinal & IMAGE_ORDINAL_FLAG32) != 0) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
      void* replacement = replacementFor(library, reinterpret_cast<const char*>(byName->Name));
      DWORD old = 0;
      if (replacement == nullptr ||
          !VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &old))
        continue;
      slot->u1.Function = reinterpret_cast<DWORD>(replacement);
      VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, old, &old);
    }
  }
}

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
