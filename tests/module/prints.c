/* A module that writes to standard output through the C library and leaves
 * it in the buffer, as a writer's debugging output does: the check's report
 * shows it. */
#include <stdio.h>

#include "examples/module/dfx_module.h"

static const DfxPromptList aboutText = {"A module that prints."};
static int32_t DFX_CALL about(void) { return FormSt(&aboutText, DFX_FORMST_SHOW); }
static int32_t DFX_CALL print(void) {
  printf("printed by the module\n");
  return CmdEnd();
}

static const char names[] = "PRINT\0";
static const DfxCmdProc procs[] = {about, print, 0};
static DfxRegBlock block = {0, names, procs, {0, 0, 0}, 0xF000, 0, 500, {0, 0}, 500, {0, 0}, 0, {0}};

DFX_ENTRY int32_t DFX_CALL OrvelEntry(void* instance, uint32_t reason, void* reserved) {
  (void)reserved;
  if (reason == DFX_PROCESS_ATTACH) {
    block.selfModule = instance;
    XPRegCmd(&block);
  } else if (reason == DFX_PROCESS_DETACH) {
    XPUnregCmd(&block);
  }
  return 1;
}
