// The module's faults under Windows: the exceptions no one handles, caught
// by the process's filter before the system sees them (no error box, no
// debugger), and the C run-time's abort, which raises SIGABRT and no
// exception. Named from the exception's code, placed by its address.
#include <windows.h>

#include <csignal>

#include "standin/host/host.h"
#include "standin/validator/module_fault.h"
#include "standin/validator/module_fault_platform.h"

namespace standin::cli {

namespace {

FaultWriter faultWriter = nullptr;

// "two_requests.dll+0x000014a1", or the bare address outside every image.
void addPlace(FaultText& t, uintptr_t address) {
  HMODULE module = nullptr;
  char name[MAX_PATH] = {};
  if (GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<const char*>(address), &module) &&
      GetModuleFileNameA(module, name, MAX_PATH) != 0) {
    const char* base = name;
    for (const char* p = name; *p != 0; ++p)
      if (*p == '\\' || *p == '/') base = p + 1;
    t.add(base);
    t.add("+");
    t.hex(static_cast<uint32_t>(address - reinterpret_cast<uintptr_t>(module)));
  } else {
    t.hex(static_cast<uint32_t>(address));
  }
}

const char* exceptionName(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
      return "access violation";
    case EXCEPTION_STACK_OVERFLOW:
      return "stack overflow";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      return "divide by zero";
    case EXCEPTION_INT_OVERFLOW:
      return "integer overflow";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
      return "illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION:
      return "privileged instruction";
    case EXCEPTION_IN_PAGE_ERROR:
      return "in-page error";
    case EXCEPTION_DATATYPE_MISALIGNMENT:
      return "misaligned access";
    case EXCEPTION_BREAKPOINT:
      return "breakpoint";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
      return "floating-point fault";
    default:
      return "exception";
  }
}

// One past the thread's stack: the end of the committed region that holds
// `at` (a stack's committed part runs up to its base).
uintptr_t stackEnd(uintptr_t at) {
  MEMORY_BASIC_INFORMATION region{};
  if (VirtualQuery(reinterpret_cast<const void*>(at), &region, sizeof region) == 0) return 0;
  return reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
}

// ", called from two_requests.dll+0x...": the module's frame below `stack`.
void addCaller(FaultText& t, uintptr_t stack) {
  uintptr_t caller = 0;
  if (!callerInModule(stack, stackEnd(stack), &caller)) return;
  t.add(", called from ");
  addPlace(t, caller);
}

LONG WINAPI onException(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* r = info->ExceptionRecord;
  const auto code = reinterpret_cast<uintptr_t>(r->ExceptionAddress);
  FaultText t;
  t.add(exceptionName(r->ExceptionCode));
  t.add(" (exception ");
  t.hex(static_cast<uint32_t>(r->ExceptionCode));
  t.add("), code at ");
  addPlace(t, code);
  if (!inModule(code) && r->ExceptionCode != EXCEPTION_STACK_OVERFLOW)
    addCaller(t, static_cast<uintptr_t>(info->ContextRecord->Esp));
  if (r->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && r->NumberParameters >= 2) {
    t.add(r->ExceptionInformation[0] == 1   ? ", writing "
          : r->ExceptionInformation[0] == 8 ? ", executing "
                                            : ", reading ");
    t.hex(static_cast<uint32_t>(r->ExceptionInformation[1]));
    if (standin::Host::formerRecordPlace(reinterpret_cast<const void*>(r->ExceptionInformation[1])))
      t.add(kFormerRecordHint);
  }
  if (faultWriter != nullptr) faultWriter(t);
  TerminateProcess(GetCurrentProcess(), r->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

// abort(): the C run-time raises SIGABRT, then ends the process with exit
// code 3, which no fault shows.
void onAbort(int) {
  volatile char here = 0;
  FaultText t;
  t.add("abort (SIGABRT)");
  addCaller(t, reinterpret_cast<uintptr_t>(&here));
  if (faultWriter != nullptr) faultWriter(t);
  TerminateProcess(GetCurrentProcess(), 0xC0000409u);
}

DWORD WINAPI runWork(void* work) {
  prepareFaultStack();
  (*static_cast<const std::function<void()>*>(work))();
  return 0;
}

}  // namespace

void prepareFaultStack() {
  // What the filter needs after a stack overflow.
  ULONG reserve = 64 * 1024;
  SetThreadStackGuarantee(&reserve);
}

bool runOnStack(size_t bytes, const std::function<void()>& work) {
  HANDLE thread = CreateThread(nullptr, bytes, runWork, const_cast<std::function<void()>*>(&work),
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) return false;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return true;
}

void catchModuleFaults(FaultWriter writer) {
  faultWriter = writer;
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(onException);
  std::signal(SIGABRT, onAbort);
  prepareFaultStack();
}

}  // namespace standin::cli
