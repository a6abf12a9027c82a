// Withdraws with a copy of its block, not the block it registered.
#include "tests/misbehaving/module.h"

static XPRegBlock copy;

extern "C" ORVEL_ENTRY_EXPORT int32_t XPCALL OrvelEntry(void* instance, uint32_t reason, void*) {
  if (reason == 1) {
    moduleBlock.selfModule = instance;
    XPRegCmd(&moduleBlock);
  } else if (reason == 0) {
    copy = moduleBlock;
    XPUnregCmd(&copy);
  }
  return 1;
}
