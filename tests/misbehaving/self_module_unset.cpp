// Registers without writing its instance into selfModule.
#include "tests/misbehaving/module.h"

extern "C" ORVEL_ENTRY_EXPORT int32_t XPCALL OrvelEntry(void*, uint32_t reason, void*) {
  if (reason == 1) XPRegCmd(&moduleBlock);
  if (reason == 0) XPUnregCmd(&moduleBlock);
  return 1;
}
