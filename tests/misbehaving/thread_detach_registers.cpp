// Registers again whenever a thread detaches (and keeps quiet when one
// attaches): the host must deliver the detach notice too.
#include "tests/misbehaving/module.h"

extern "C" ORVEL_ENTRY_EXPORT int32_t XPCALL OrvelEntry(void* instance, uint32_t reason, void*) {
  if (reason == 1 || reason == 3) {
    moduleBlock.selfModule = instance;
    XPRegCmd(&moduleBlock);
  } else if (reason == 0) {
    XPUnregCmd(&moduleBlock);
  }
  return 1;
}
