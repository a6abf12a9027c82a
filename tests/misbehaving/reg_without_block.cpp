// Hands XPRegCmd no block, and so withdraws nothing at detach.
#include "tests/misbehaving/module.h"

extern "C" ORVEL_ENTRY_EXPORT int32_t XPCALL OrvelEntry(void*, uint32_t reason, void*) {
  if (reason == 1) XPRegCmd(nullptr);
  return 1;
}
