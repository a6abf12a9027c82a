// Under Windows the host's module is this program itself, dfx32.exe, which
// exports SetPickA; a host without it is played by host_without_setpicka.dll
// (see that file), which lies beside every stand-in executable.
#include <windows.h>

#include "standin/operations/platform_port.h"

namespace standin {

void* hostModuleHandle(bool hasSetPickA) {
  if (hasSetPickA) return GetModuleHandleA(nullptr);
  // Loaded once and kept for the life of the process, like the host itself.
  static HMODULE olderHost = LoadLibraryA("host_without_setpicka.dll");
  return olderHost;
}

bool onThreadStack(const void* address) {
  // The stack's whole reservation: from its allocation base (below the pages
  // committed so far) to the top the thread's information block names.
  MEMORY_BASIC_INFORMATION here{};
  int local = 0;
  if (VirtualQuery(&local, &here, sizeof here) == 0) return false;
  auto low = reinterpret_cast<uintptr_t>(here.AllocationBase);
  auto high = reinterpret_cast<uintptr_t>(reinterpret_cast<NT_TIB*>(NtCurrentTeb())->StackBase);
  auto a = reinterpret_cast<uintptr_t>(address);
  return a >= low && a < high;
}

}  // namespace standin
