// Selects an address in its own data as if it were an entity.
#include "tests/misbehaving/module.h"

static char notAnEntity[64];

extern "C" int32_t XPCALL breakHandler() {
  DLSelect(notAnEntity);
  return CmdEnd();
}
