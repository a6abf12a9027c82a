// The platform seam (operations/platform_port.h) under Windows.
//
// The system calls orvel.dll makes, as the Windows loader points its imports
// at them (see loader_win32.cpp): each is traced in the current host like a
// host operation; GetSystemTime answers from the host's clock, as natively
// (operations/clock_ops.cpp), and the other three pass the call on to Windows.
//
// The host's module is this program itself, dfx32.exe, which exports
// SetPickA; a host without it is played by host_without_setpicka.dll (see
// that file), which lies beside every stand-in executable.
#include <windows.h>

#include <cstdarg>
#include <new>

#include "standin/operations/host_core.h"
#include "standin/operations/platform_port.h"
#include "standin/platform/mapped_image.h"

namespace standin {

uint8_t* mapPages(size_t bytes) {
  void* p = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (p == nullptr) throw std::bad_alloc();
  return static_cast<uint8_t*>(p);
}

void unmapPages(uint8_t* pages, size_t) { VirtualFree(pages, 0, MEM_RELEASE); }

void lockPages(uint8_t* pages, size_t bytes) {
  // The memory itself goes back to the system; the range stays reserved,
  // unreadable, so that nothing else is placed there meanwhile.
  VirtualFree(pages, bytes, MEM_DECOMMIT);
}

// No record page is watched under Windows: the host checks every record.
bool canWatchRecordWrites() { return false; }
void readOnlyPages(uint8_t*, size_t) {}
void writablePages(uint8_t*, size_t) {}
void catchRecordWrites() {}

void unlockPages(uint8_t* pages, size_t bytes) {
  if (VirtualAlloc(pages, bytes, MEM_COMMIT, PAGE_READWRITE) == nullptr) throw std::bad_alloc();
}

// A commit may not span two reservations, even side by side, and a
// reservation is given back whole.
const bool kPagesPiecewise = false;

namespace {

FARPROC WINAPI tracedGetProcAddress(HMODULE module, LPCSTR name) {
  SystemCall call(xp::kGetProcAddress, {word(module), word(name)});
  return call.ret(GetProcAddress(module, name));
}

int WINAPI tracedLstrcmpA(LPCSTR a, LPCSTR b) {
  SystemCall call(xp::kLstrcmpA, {word(a), word(b)});
  return call.ret(lstrcmpA(a, b));
}

int WINAPIV tracedWsprintfA(LPSTR out, LPCSTR format, ...) {
  SystemCall call(xp::kWsprintfA, {word(out), word(format)});
  va_list ap;
  va_start(ap, format);
  int n = wvsprintfA(out, format, ap);
  va_end(ap);
  return call.ret(n);
}

}  // namespace

const std::vector<SystemCallImport>& systemCallImports() {
  static const std::vector<SystemCallImport> imports = {
      {"KERNEL32.dll", xp::kGetProcAddress, reinterpret_cast<void*>(&tracedGetProcAddress)},
      {"KERNEL32.dll", xp::kGetSystemTime, reinterpret_cast<void*>(&hostSystemTime)},
      {"KERNEL32.dll", xp::kLstrcmpA, reinterpret_cast<void*>(&tracedLstrcmpA)},
      {"USER32.dll", xp::kWsprintfA, reinterpret_cast<void*>(&tracedWsprintfA)},
  };
  return imports;
}

ImageSpan moduleImageAt(const void* address) {
  HMODULE module = nullptr;
  if (address == nullptr || !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                                    GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                                static_cast<LPCSTR>(address), &module))
    return {};
  // The range in which an address finds this module.
  return {reinterpret_cast<uintptr_t>(module), mappedImageEnd(module)};
}

void* hostModuleHandle(bool hasSetPickA) {
  if (hasSetPickA) return GetModuleHandleA(nullptr);
  // Loaded once and kept for the life of the process, like the host itself.
  static HMODULE olderHost = LoadLibraryA("host_without_setpicka.dll");
  return olderHost;
}

bool onThreadStack(const void* address) {
  // The stack's whole reservation: from its allocation base (below the pages
  // committed so far) to its top, as the thread's information block names
  // them.
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  auto a = reinterpret_cast<uintptr_t>(address);
  return a >= low && a < high;
}

}  // namespace standin
