// A handler address that is no code of the module: a garbage word.
#include "tests/misbehaving/module.h"

static const char names[] = "BREAK\0";
static const CmdProc procs[] = {aboutEntry, reinterpret_cast<CmdProc>(0x10), nullptr};
static XPRegBlock block = MODULE_BLOCK(names, procs);
MODULE_ENTRY_REGISTERING(block)
