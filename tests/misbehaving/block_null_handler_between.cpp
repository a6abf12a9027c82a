// A null handler between two: FIRST has none, and BREAK, after it, must
// still be checked.
#include "tests/misbehaving/module.h"

static const char names[] = "FIRST\0BREAK\0";
static const CmdProc procs[] = {aboutEntry, nullptr, breakHandler, nullptr};
static XPRegBlock block = MODULE_BLOCK(names, procs);
MODULE_ENTRY_REGISTERING(block)
