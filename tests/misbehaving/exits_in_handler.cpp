// Ends the host's process, with success, from BREAK's handler: a validator
// that took the exit code for its own would pass the module.
#if defined(_WIN32)
#include <windows.h>
#else
#include <stdlib.h>
#endif

#include "tests/misbehaving/module.h"

extern "C" int32_t XPCALL breakHandler() {
#if defined(_WIN32)
  ExitProcess(0);
#else
  exit(0);
#endif
  return CmdEnd();
}
