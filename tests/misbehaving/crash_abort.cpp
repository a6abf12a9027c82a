// Aborts the host's process from BREAK's handler.
#include <stdlib.h>

#include "tests/misbehaving/module.h"

extern "C" int32_t XPCALL breakHandler() {
  abort();
  return CmdEnd();
}
