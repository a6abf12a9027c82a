// A name list that names no command.
#include "tests/misbehaving/module.h"

static const char names[] = "";
static const CmdProc procs[] = {aboutEntry, nullptr};
static XPRegBlock block = MODULE_BLOCK(names, procs);
MODULE_ENTRY_REGISTERING(block)
