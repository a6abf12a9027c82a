#include "tests/misbehaving/module.h"

// Built with MODULE_WITH_AFTER, the module has a second command, AFTER,
// that keeps every rule: the validator must go on to it and pass it, however
// BREAK misbehaves.
#if defined(MODULE_WITH_AFTER)
static int32_t XPCALL afterHandler() { return CmdEnd(); }
static const char names[] = "BREAK\0AFTER\0";
static const CmdProc procs[] = {aboutEntry, breakHandler, afterHandler, nullptr};
#else
static const char names[] = "BREAK\0";
static const CmdProc procs[] = {aboutEntry, breakHandler, nullptr};
#endif

XPRegBlock moduleBlock = {
    /* word0      */ 0,
    /* cmdNames   */ names,
    /* cmdProcs   */ procs,
    /* word3..5   */ 0,       0, 0,
    /* word6      */ 0xF000,
    /* selfModule */ nullptr,
    /* word8      */ 500,
    /* word9..10  */ 0,       0,
    /* word11     */ 500,
    /* word12..13 */ 0,       0,
    /* hostModule */ nullptr,
    /* tail       */ {0},
};

const PromptList moduleAbout = {"A module that breaks one host rule.\nFor the host's tests."};
const PromptList moduleIntPrompt = {"Number: "};

int32_t XPCALL moduleEndStep(int32_t, int32_t, int32_t) { return CmdEnd(); }

// The defaults are weak: a module's own definition replaces them. Under
// Windows the image's entry point must be a plain symbol (a module built
// there with an entry point of its own is built with MODULE_OWN_ENTRY), and
// no module built there brings its own about entry.
#if defined(_WIN32)
#define MODULE_DEFAULT
#else
#define MODULE_DEFAULT [[gnu::weak]]
#endif

extern "C" {

[[gnu::weak]] int32_t XPCALL breakHandler() { return CmdEnd(); }
MODULE_DEFAULT int32_t XPCALL aboutEntry() { return FormSt(&moduleAbout, FORMST_SHOW); }

// MODULE_OWN_ENTRY: the module brings an entry point of its own (under
// Windows, where the default cannot be replaced).
#if !defined(MODULE_OWN_ENTRY)
MODULE_DEFAULT ORVEL_ENTRY_EXPORT int32_t XPCALL OrvelEntry(void* instance, uint32_t reason,
                                                            void*) {
  if (reason == 1) {
    moduleBlock.selfModule = instance;
    XPRegCmd(&moduleBlock);
  } else if (reason == 0) {
    XPUnregCmd(&moduleBlock);
  }
#if defined(MODULE_REFUSES_ATTACH)
  // Registered, and yet the attach reported as failed: the load fails.
  return reason == 1 ? 0 : 1;
#else
  return 1;
#endif
}
#endif

}  // extern "C"
