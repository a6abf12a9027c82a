// Names two commands, BREAK and SECOND, in a table with one handler: SECOND
// has none.
#include "tests/misbehaving/module.h"

static const char names[] = "BREAK\0SECOND\0";
static const CmdProc procs[] = {aboutEntry, breakHandler, nullptr};
static XPRegBlock block = MODULE_BLOCK(names, procs);
MODULE_ENTRY_REGISTERING(block)
