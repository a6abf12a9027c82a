// Registers a block that lives on the entry point's stack: gone once the
// entry point returns.
#include "tests/misbehaving/module.h"

static const char names[] = "BREAK\0";
static const CmdProc procs[] = {aboutEntry, breakHandler, nullptr};

extern "C" ORVEL_ENTRY_EXPORT int32_t XPCALL OrvelEntry(void* instance, uint32_t reason, void*) {
  XPRegBlock block = MODULE_BLOCK(names, procs);
  block.selfModule = instance;
  if (reason == 1) XPRegCmd(&block);
  if (reason == 0) XPUnregCmd(&block);
  return 1;
}
