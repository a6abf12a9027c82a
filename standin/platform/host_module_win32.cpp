// Under Windows the host's module is this program itself, dfx32.exe, which
// exports SetPickA; a host without it is played by host_without_setpicka.dll
// (see that file), which lies beside every stand-in executable.
#include <windows.h>

#include "standin/platform/host_module.h"

namespace standin {

void* hostModuleHandle(bool hasSetPickA) {
  if (hasSetPickA) return GetModuleHandleA(nullptr);
  // Loaded once and kept for the life of the process, like the host itself.
  static HMODULE olderHost = LoadLibraryA("host_without_setpicka.dll");
  return olderHost;
}

}  // namespace standin
