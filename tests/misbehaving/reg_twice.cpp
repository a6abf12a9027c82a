// Registers its block twice at attach.
#include "tests/misbehaving/module.h"

extern "C" ORVEL_ENTRY_EXPORT int32_t XPCALL OrvelEntry(void* instance, uint32_t reason, void*) {
  if (reason == 1) {
    moduleBlock.selfModule = instance;
    XPRegCmd(&moduleBlock);
    // The block's address is the same in both calls, with selfModule already set; detach withdraws
    // it a single time.
    XPRegCmd(&moduleBlock);
  } else if (reason == 0) {
    XPUnregCmd(&moduleBlock);
  }
  return 1;
}
