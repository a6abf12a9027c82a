// Imports an operation this host does not have: it cannot be loaded.
#include "tests/misbehaving/module.h"

extern "C" int32_t XPCALL HostFrobnicate();

extern "C" int32_t XPCALL breakHandler() {
  HostFrobnicate();
  return CmdEnd();
}
