// Entry 0 of the handler table, the about entry, is 0.
#include "tests/misbehaving/module.h"

static const char names[] = "BREAK\0";
static const CmdProc procs[] = {nullptr, breakHandler, nullptr};
static XPRegBlock block = MODULE_BLOCK(names, procs);
MODULE_ENTRY_REGISTERING(block)
