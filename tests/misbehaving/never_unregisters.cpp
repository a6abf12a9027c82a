// Registers at attach and never withdraws: its commands outlive it.
#include "tests/misbehaving/module.h"

extern "C" ORVEL_ENTRY_EXPORT int32_t XPCALL OrvelEntry(void* instance, uint32_t reason, void*) {
  if (reason == 1) {
    moduleBlock.selfModule = instance;
    XPRegCmd(&moduleBlock);
  }
  return 1;
}
