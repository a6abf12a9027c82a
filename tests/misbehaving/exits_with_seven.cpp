// Ends the host's process with exit code 7 from BREAK's handler: the report
// must give the module's own code, not the wait status that holds it.
#if defined(_WIN32)
#include <windows.h>
#else
#include <stdlib.h>
#endif

#include "tests/misbehaving/module.h"

extern "C" int32_t XPCALL breakHandler() {
#if defined(_WIN32)
  ExitProcess(7);
#else
  exit(7);
#endif
  return CmdEnd();
}
