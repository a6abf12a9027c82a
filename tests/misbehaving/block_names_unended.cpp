// A name list without its empty name: the bytes after BREAK are control
// bytes, read as a second name, and the image goes on without a NUL pair.
#include "tests/misbehaving/module.h"

static const char names[] = "BREAK\0\x01\x1b[2J";
static const CmdProc procs[] = {aboutEntry, breakHandler, breakHandler, nullptr};
static XPRegBlock block = MODULE_BLOCK(names, procs);
MODULE_ENTRY_REGISTERING(block)
