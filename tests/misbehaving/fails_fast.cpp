// Ends the host's process as a fail-fast does, from BREAK's handler: with
// status 0xc0000409 and no exception that a filter could see, so no record
// of the crash reaches the validator; the code alone says it crashed.
#include <windows.h>

#include "tests/misbehaving/module.h"

extern "C" int32_t XPCALL breakHandler() {
  TerminateProcess(GetCurrentProcess(), 0xC0000409u);
  return CmdEnd();
}
