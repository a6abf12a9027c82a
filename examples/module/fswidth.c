/* An example module for this host: one command, FSWIDTH, that sets the line
 * width of every entity of one fill style, and an about entry.
 *
 *   FSWIDTH  "Fill style [dialog]: "  ->  "New line width: "  ->  the scan
 *
 * The handler asks the first question; the middle step the second; the
 * final step scans the drawing and redraws what it changes. Each of them
 * ends with exactly one ReqData or CmdEnd and returns its result. */
#include "dfx_module.h"

/* ---- answers: module data that the host writes ----------------------------- */
static int32_t fillStyle;
static float lineWidth;

/* ---- the scan ---------------------------------------------------------------- */

/* Fields are read and written with memcpy: the record is packed and its
 * fields need not be aligned. */
static int32_t DFX_CALL setWidth(int32_t unused, void* entity, int32_t p1, int32_t p2) {
  int16_t style;
  DFX_COPY(&style, (char*)entity + DFX_ENT_FILL_STYLE, sizeof style);
  if ((int32_t)style == fillStyle) {
    EUndraw(entity); /* the old image off the screen */
    DFX_COPY((char*)entity + DFX_ENT_LINE_WIDTH, &lineWidth, sizeof lineWidth);
    EDraw(entity); /* and the record drawn as it now stands */
  }
  return 0;
}

/* ---- the request chain ------------------------------------------------------- */

static int32_t DFX_CALL finalStep(int32_t cancel, int32_t unused1, int32_t unused2);
static int32_t DFX_CALL middleStep(int32_t cancel, int32_t unused1, int32_t unused2);

static const DfxPromptList fillStylePrompt = {"Fill style [dialog]: "};
static const DfxPromptList widthPrompt = {"New line width: "};
/* DFX_REQUEST(kind, mode, dest, prompt, next) */
static const DfxRequest askFillStyle =
    DFX_REQUEST(DFX_ASK_FILL_STYLE, DFX_MODE_DIALOG, &fillStyle, &fillStylePrompt, middleStep);
static const DfxRequest askWidth =
    DFX_REQUEST(DFX_ASK_DISTANCE, DFX_MODE_DIALOG, &lineWidth, &widthPrompt, finalStep);

/* FSWIDTH: fill style, then new line width; sets the width of every entity
 * of that fill style. */
static int32_t DFX_CALL fswidth(void) { return ReqData(&askFillStyle); }

static int32_t DFX_CALL middleStep(int32_t cancel, int32_t unused1, int32_t unused2) {
  if (cancel != 0) return CmdEnd();
  return ReqData(&askWidth);
}

static int32_t DFX_CALL finalStep(int32_t cancel, int32_t unused1, int32_t unused2) {
  if (cancel != 0) return CmdEnd();
  DLScan(0, setWidth, DFX_SCAN_ALL, 0, 0);
  return CmdEnd();
}

/* ---- registration ------------------------------------------------------------ */

static const DfxPromptList aboutText = {
    "FSWIDTH example module\n\n\tFSWIDTH - Set the line width of every entity of a fill style"};

static int32_t DFX_CALL about(void) { return FormSt(&aboutText, DFX_FORMST_SHOW); }

static const char names[] = "FSWIDTH\0";
static const DfxCmdProc procs[] = {about, fswidth, 0};

static DfxRegBlock block = {
    /* word0      */ 0,
    /* cmdNames   */ names,
    /* cmdProcs   */ procs,
    /* word3..5   */ {0, 0, 0},
    /* word6      */ 0xF000,
    /* selfModule */ 0,
    /* word8      */ 500,
    /* word9..10  */ {0, 0},
    /* word11     */ 500,
    /* word12..13 */ {0, 0},
    /* hostModule */ 0,
    /* tail       */ {0, 0, 0, 0, 0, 0},
};

/* The entry point: register at process attach (reason 1), withdraw at
 * process detach (reason 0), nothing otherwise; always 1. */
DFX_ENTRY int32_t DFX_CALL OrvelEntry(void* instance, uint32_t reason, void* reserved) {
  if (reason == 1) {
    block.selfModule = instance;
    XPRegCmd(&block);
  } else if (reason == 0) {
    XPUnregCmd(&block);
  }
  return 1;
}
