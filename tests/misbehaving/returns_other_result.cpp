// Returns 0, not what its CmdEnd gave.
#include "tests/misbehaving/module.h"

extern "C" int32_t XPCALL breakHandler() {
  CmdEnd();
  return 0;
}
