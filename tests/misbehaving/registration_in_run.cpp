// Withdraws and registers again from inside a command run.
#include "tests/misbehaving/module.h"

extern "C" int32_t XPCALL breakHandler() {
  XPUnregCmd(&moduleBlock);
  XPRegCmd(&moduleBlock);
  return CmdEnd();
}
