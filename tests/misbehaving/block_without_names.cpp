// Registers a block without a name list.
#include "tests/misbehaving/module.h"

static const CmdProc procs[] = {aboutEntry, breakHandler, nullptr};
static XPRegBlock block = MODULE_BLOCK(nullptr, procs);
MODULE_ENTRY_REGISTERING(block)
