// Registers at attach, then reports failure: the load fails.
#include "tests/misbehaving/module.h"

extern "C" ORVEL_ENTRY_EXPORT int32_t XPCALL OrvelEntry(void* instance, uint32_t reason, void*) {
  if (reason == 1) {
    moduleBlock.selfModule = instance;
    XPRegCmd(&moduleBlock);
    return 0;
  }
  if (reason == 0) XPUnregCmd(&moduleBlock);
  return 1;
}
