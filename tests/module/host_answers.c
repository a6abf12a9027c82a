/* What the host answers a module, as docs/modules.md tells a writer: each
 * command puts what it saw into macro variables, which host_answers.orvel
 * expects.
 *   SCANS   the entities DLScan visits for the flags 0, 0x2000, 0x2800,
 *           0x10000 and 0x11000 (scan_0, scan_2000, ...)
 *   TABLES  GetLayerNr of a missing and of a present layer, AddLayer's
 *           result, GetIBlk(4) and GetIBlk(3)
 *   COLOUR  GetColorNr's result
 *   TEXTS   how long a text the host writes for the request flags 0, 0x1000
 *           and 0x80000, asked with the modes 0, 99 and 7 */
#include "examples/module/dfx_module.h"

static char numberText[16];

/* n as decimal text, in numberText. */
static const char* decimal(int32_t n) {
  char digits[12];
  int count = 0, at = 0;
  uint32_t u = n < 0 ? 0u - (uint32_t)n : (uint32_t)n;
  do {
    digits[count++] = (char)('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (n < 0) numberText[at++] = '-';
  while (count > 0) numberText[at++] = digits[--count];
  numberText[at] = 0;
  return numberText;
}

static void setNumber(const char* name, int32_t n) { SetVar(name, decimal(n)); }

/* ---- SCANS ---- */
static int32_t visited;
static int32_t DFX_CALL count(int32_t unused, void* entity, int32_t p1, int32_t p2) {
  (void)unused, (void)entity, (void)p1, (void)p2;
  ++visited;
  return 0;
}
static int32_t DFX_CALL scans(void) {
  static const uint32_t flags[] = {0, 0x2000, 0x2800, 0x10000, 0x11000};
  static const char* const names[] = {"scan_0", "scan_2000", "scan_2800", "scan_10000",
                                      "scan_11000"};
  for (int i = 0; i < 5; ++i) {
    visited = 0;
    DLScan(0, count, flags[i], 0, 0);
    setNumber(names[i], visited);
  }
  return CmdEnd();
}

/* ---- TABLES ---- */
static int32_t DFX_CALL tables(void) {
  setNumber("missing", (int16_t)GetLayerNr("NO SUCH LAYER"));
  setNumber("present", (int16_t)GetLayerNr("A"));
  setNumber("addlayer", AddLayer("NEW"));
  setNumber("iblk4", GetIBlk(4) == 0 ? 0 : 1);
  setNumber("iblk3", GetIBlk(DFX_LAYER_BLOCK) == 0 ? 0 : 1);
  return CmdEnd();
}

/* ---- COLOUR ---- */
static int32_t DFX_CALL colour(void) {
  setNumber("colour", GetColorNr());
  return CmdEnd();
}

/* ---- TEXTS ---- */
static char texts[3][300];
static const DfxPromptList textPrompt = {"Text: "};
static int32_t DFX_CALL textsEnd(int32_t cancel, int32_t unused1, int32_t unused2);
static int32_t DFX_CALL textsThird(int32_t cancel, int32_t unused1, int32_t unused2);
static int32_t DFX_CALL textsSecond(int32_t cancel, int32_t unused1, int32_t unused2);
static const DfxRequest askFlags0 = DFX_TEXT_REQUEST(0, 0, texts[0], &textPrompt, textsSecond);
static const DfxRequest askVariableName =
    DFX_TEXT_REQUEST(DFX_FLAG_VARIABLE_NAME, 99, texts[1], &textPrompt, textsThird);
static const DfxRequest askLayerName =
    DFX_TEXT_REQUEST(DFX_FLAG_LAYER_NAME, DFX_MODE_DIALOG, texts[2], &textPrompt, textsEnd);

static int32_t DFX_CALL textsAsk(void) { return ReqData(&askFlags0); }
static int32_t DFX_CALL textsSecond(int32_t cancel, int32_t unused1, int32_t unused2) {
  (void)unused1, (void)unused2;
  return cancel != 0 ? CmdEnd() : ReqData(&askVariableName);
}
static int32_t DFX_CALL textsThird(int32_t cancel, int32_t unused1, int32_t unused2) {
  (void)unused1, (void)unused2;
  return cancel != 0 ? CmdEnd() : ReqData(&askLayerName);
}
static int32_t length(const char* text) {
  int32_t n = 0;
  while (n < 300 && text[n] != 0) ++n;
  return n;
}
static int32_t DFX_CALL textsEnd(int32_t cancel, int32_t unused1, int32_t unused2) {
  (void)unused1, (void)unused2;
  if (cancel == 0) {
    setNumber("text_0", length(texts[0]));
    setNumber("text_1000", length(texts[1]));
    setNumber("text_80000", length(texts[2]));
  }
  return CmdEnd();
}

/* ---- registration ---- */
static const DfxPromptList aboutText = {"What the host answers a module."};
static int32_t DFX_CALL about(void) { return FormSt(&aboutText, DFX_FORMST_SHOW); }

static const char names[] = "SCANS\0TABLES\0COLOUR\0TEXTS\0";
static const DfxCmdProc procs[] = {about, scans, tables, colour, textsAsk, 0};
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
