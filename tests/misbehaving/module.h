// A misbehaving module: a tiny plug-in for this host interface that breaks
// one host rule on purpose. module.cpp gives every module the same frame: a
// registration block with one command, BREAK, an about entry, and an entry
// point that registers at attach and withdraws at detach. A module's own
// source defines BREAK's handler (breakHandler) and, where its fault lies
// there, its own about entry or entry point, which replace the defaults.
#pragma once

#include <stdint.h>

#include "hostapi/host_ops.h"
#include "plugin/entry.h"

extern XPRegBlock moduleBlock;

extern "C" {
int32_t XPCALL breakHandler();  // the default ends the run at once
int32_t XPCALL aboutEntry();    // the default shows the about text
}

// The about text's list, for modules that write their own about entry.
extern const PromptList moduleAbout;

// Scan flags and request codes, as a plug-in passes them.
enum : uint32_t { kScanAll = 0x2000, kScanSelection = 0x11000 };

// An integer request into `dest` that goes on at `next`.
#define MODULE_INT_REQUEST(dest, next) \
  XP_REQUEST(REQ_INTEGER, REQF_NONE, (dest), &moduleIntPrompt, MODE_TYPED, (next))
extern const PromptList moduleIntPrompt;

// An entry point that registers `block` (the module's own, in place of the
// frame's) at attach and withdraws it at detach, for modules whose fault
// lies in the block.
#define MODULE_ENTRY_REGISTERING(block)                                                    \
  extern "C" ORVEL_ENTRY_EXPORT int32_t XPCALL OrvelEntry(void* instance, uint32_t reason, \
                                                          void*) {                         \
    if (reason == 1) {                                                                     \
      (block).selfModule = instance;                                                       \
      XPRegCmd(&(block));                                                                  \
    } else if (reason == 0) {                                                              \
      XPUnregCmd(&(block));                                                                \
    }                                                                                      \
    return 1;                                                                              \
  }

// A block as the frame's, with the given name list and handler table.
#define MODULE_BLOCK(names, procs)                                                      \
  {                                                                                     \
    0, (names), (procs), 0, 0, 0, 0xF000, nullptr, 500, 0, 0, 500, 0, 0, nullptr, { 0 } \
  }

// A step that ends the run.
int32_t XPCALL moduleEndStep(int32_t cancel, int32_t, int32_t);
