// Its entry point does nothing: the host has no command of it to run.
#include "tests/misbehaving/module.h"

extern "C" ORVEL_ENTRY_EXPORT int32_t XPCALL OrvelEntry(void*, uint32_t, void*) { return 1; }
