/* A module whose command names are not upper-case words, for the quoted
 * form of scripts and the validator's replays: "fixit" (one integer
 * request), "My-Cmd", "about" (a command, beside the about entry) and
 * "bad-one", which ends its run twice. Each shows which command ran. */
#include "examples/module/dfx_module.h"

static int32_t number;

static const DfxPromptList numberPrompt = {"Number: "};
static const DfxPromptList fixitShown = {"fixit ran"};
static const DfxPromptList myCmdShown = {"My-Cmd ran"};
static const DfxPromptList aboutCmdShown = {"the command about ran"};
static const DfxPromptList aboutText = {"A module with odd command names."};

static int32_t DFX_CALL fixitStep(int32_t cancel, int32_t unused1, int32_t unused2) {
  if (cancel == 0) FormSt(&fixitShown, DFX_FORMST_SHOW);
  return CmdEnd();
}
static const DfxRequest askNumber =
    DFX_REQUEST(DFX_ASK_INTEGER, DFX_MODE_TYPED, &number, &numberPrompt, fixitStep);

static int32_t DFX_CALL fixit(void) { return ReqData(&askNumber); }
static int32_t DFX_CALL myCmd(void) {
  FormSt(&myCmdShown, DFX_FORMST_SHOW);
  return CmdEnd();
}
static int32_t DFX_CALL aboutCmd(void) {
  FormSt(&aboutCmdShown, DFX_FORMST_SHOW);
  return CmdEnd();
}
static int32_t DFX_CALL badOne(void) {
  CmdEnd();
  return CmdEnd();
}
static int32_t DFX_CALL about(void) { return FormSt(&aboutText, DFX_FORMST_SHOW); }

static const char names[] = "fixit\0My-Cmd\0about\0bad-one\0";
static const DfxCmdProc procs[] = {about, fixit, myCmd, aboutCmd, badOne, 0};
/* Laid out as examples/module/fswidth.c lays its block out. */
static DfxRegBlock block = {0, names, procs, {0, 0, 0}, 0xF000, 0, 500, {0, 0}, 500, {0, 0}, 0, {0}};

DFX_ENTRY int32_t DFX_CALL OrvelEntry(void* instance, uint32_t reason, void* reserved) {
  if (reason == 1) {
    block.selfModule = instance;
    XPRegCmd(&block);
  } else if (reason == 0) {
    XPUnregCmd(&block);
  }
  return 1;
}
