// Attribute replacement: eight commands that give every entity with one value
// of an attribute a new value of another attribute (or, for FS2FS and
// FSN2FSN, of the same one), in place and without an undo step.
//
// Each chain is: handler -> first request -> middle step -> second request ->
// final step, which scans every entity once (DLScan with SCAN_ALL) and ends
// the command. MPOLY2L asks one question only, so its request leads straight to
// the final step. A cancel at any request ends the run with CmdEnd at the next
// step. FS2FS and FSN2FSN ask differently but answer into the same two
// variables and share one final step and one scan procedure.
//
// The scan procedures read the answers afresh for every entity, compare the
// widened field with the key and, on a match, store the new value at the
// field's width; a visible change is bracketed by EUndraw and EDraw, a change
// of layer alone is not redrawn.
//
// The scan procedures are laid out for the entity that does not match, the
// common case: it is the load, the compare and the return, falling through
// with no branch taken, and the match path ([[unlikely]]) comes after that
// return. The match path reads the entity again from its argument slot
// after the first host call (XPINSLOT), so that no register is saved on
// either path. The block order needs this file compiled for speed (the
// per-file option in cmake/module_options.cmake); the entries are aligned
// by XPSCAN.

#include "commands/chain.h"
#include "commands/handlers.h"
#include "hostapi/fields.h"
#include "hostapi/host_ops.h"

// ---- Answers (written by the host as request destinations) ---------------

static int32_t fsFrom;         // FS2FS, FSN2FSN: fill style looked for
static int32_t fsTo;           // FS2FS, FSN2FSN: fill style set
static int32_t c2lwColor;      // C2LW: colour looked for
static float newLineWidth;     // C2LW, LS2LW, L2LW: line width set
static int32_t colorStyleKey;  // C2LS: colour looked for; LS2LW: line style looked for
static int32_t newLineStyle;   // C2LS: line style set
static int32_t fs2lFillStyle;  // FS2L: fill style looked for
static int32_t fs2lLayer;      // FS2L: layer set
static int32_t mpolyLayer;     // MPOLY2L: layer set
static int32_t l2lwLayer;      // L2LW: layer looked for

// ---- Prompts (one list per text; C2LW and C2LS share the colour prompt,
// C2LW, LS2LW and L2LW the line width prompt) -----------------------------

static const PromptList fromFillStyleDialogPrompt = {"From Fill Style [dialog]: "};
static const PromptList toFillStyleDialogPrompt = {"to Fill Style [dialog]: "};
static const PromptList fromFillStyleNumberPrompt = {"From Fill Style number: "};
static const PromptList toFillStyleNumberPrompt = {"to Fill Style number: "};
static const PromptList colorDialogPrompt = {"Color [dialog]: "};
static const PromptList newLineWidthPrompt = {"New line width: "};
static const PromptList newLineStyleDialogPrompt = {"New line style [dialog]: "};
static const PromptList fromFillStyleLowerPrompt = {"From fill style [dialog]: "};
static const PromptList toLayerDialogPrompt = {"To layer [dialog]: "};
static const PromptList mpolyLayerDialogPrompt = {"Move all MPOLYs to layer [dialog]: "};
static const PromptList lineStyleDialogPrompt = {"Line style [dialog]: "};
static const PromptList layerDialogPrompt = {"Layer [dialog]: "};

// ---- Steps named by the requests -----------------------------------------

static int32_t XPCALL fs2fsAskTo(int32_t cancel, int32_t, int32_t);
static int32_t XPCALL fsn2fsnAskTo(int32_t cancel, int32_t, int32_t);
static int32_t XPCALL fillStyleApply(int32_t cancel, int32_t, int32_t);
static int32_t XPCALL c2lwAskWidth(int32_t cancel, int32_t, int32_t);
static int32_t XPCALL c2lwApply(int32_t cancel, int32_t, int32_t);
static int32_t XPCALL c2lsAskStyle(int32_t cancel, int32_t, int32_t);
static int32_t XPCALL c2lsApply(int32_t cancel, int32_t, int32_t);
static int32_t XPCALL fs2lAskLayer(int32_t cancel, int32_t, int32_t);
static int32_t XPCALL fs2lApply(int32_t cancel, int32_t, int32_t);
static int32_t XPCALL mpoly2lApply(int32_t cancel, int32_t, int32_t);
static int32_t XPCALL ls2lwAskWidth(int32_t cancel, int32_t, int32_t);
static int32_t XPCALL ls2lwApply(int32_t cancel, int32_t, int32_t);
static int32_t XPCALL l2lwAskWidth(int32_t cancel, int32_t, int32_t);
static int32_t XPCALL l2lwApply(int32_t cancel, int32_t, int32_t);

// ---- Scan procedures named by the final steps --------------------------

static int32_t XPCALL fillStyleScan(int32_t, void* entity, int32_t, int32_t);
static int32_t XPCALL c2lwScan(int32_t, void* entity, int32_t, int32_t);
static int32_t XPCALL c2lsScan(int32_t, void* entity, int32_t, int32_t);
static int32_t XPCALL fs2lScan(int32_t, void* entity, int32_t, int32_t);
static int32_t XPCALL mpoly2lScan(int32_t, void* entity, int32_t, int32_t);
static int32_t XPCALL ls2lwScan(int32_t, void* entity, int32_t, int32_t);
static int32_t XPCALL l2lwScan(int32_t, void* entity, int32_t, int32_t);

// ---- Requests ------------------------------------------------------------

static const ReqDesc fs2fsFromReq = {.kind = REQ_FILL_STYLE,
                                     .dest = &fsFrom,
                                     .prompt = &fromFillStyleDialogPrompt,
                                     .mode = MODE_DIALOG,
                                     .next = fs2fsAskTo};
static const ReqDesc fs2fsToReq = {.kind = REQ_FILL_STYLE,
                                   .dest = &fsTo,
                                   .prompt = &toFillStyleDialogPrompt,
                                   .mode = MODE_DIALOG,
                                   .next = fillStyleApply};

static const ReqDesc fsn2fsnFromReq = {.kind = REQ_INTEGER,
                                       .dest = &fsFrom,
                                       .prompt = &fromFillStyleNumberPrompt,
                                       .mode = MODE_TYPED,
                                       .next = fsn2fsnAskTo};
static const ReqDesc fsn2fsnToReq = {.kind = REQ_INTEGER,
                                     .dest = &fsTo,
                                     .prompt = &toFillStyleNumberPrompt,
                                     .mode = MODE_TYPED,
                                     .next = fillStyleApply};

static const ReqDesc c2lwColorReq = {.kind = REQ_COLOR,
                                     .dest = &c2lwColor,
                                     .prompt = &colorDialogPrompt,
                                     .mode = MODE_DIALOG,
                                     .next = c2lwAskWidth};
static const ReqDesc c2lwWidthReq = {.kind = REQ_DISTANCE,
                                     .dest = &newLineWidth,
                                     .prompt = &newLineWidthPrompt,
                                     .mode = MODE_DIALOG,
                                     .next = c2lwApply};

static const ReqDesc c2lsColorReq = {.kind = REQ_COLOR,
                                     .dest = &colorStyleKey,
                                     .prompt = &colorDialogPrompt,
                                     .mode = MODE_DIALOG,
                                     .next = c2lsAskStyle};
static const ReqDesc c2lsStyleReq = {.kind = REQ_LINE_STYLE,
                                     .dest = &newLineStyle,
                                     .prompt = &newLineStyleDialogPrompt,
                                     .mode = MODE_DIALOG,
                                     .next = c2lsApply};

static const ReqDesc fs2lFillStyleReq = {.kind = REQ_FILL_STYLE,
                                         .dest = &fs2lFillStyle,
                                         .prompt = &fromFillStyleLowerPrompt,
                                         .mode = MODE_DIALOG,
                                         .next = fs2lAskLayer};
static const ReqDesc fs2lLayerReq = {.kind = REQ_LAYER,
                                     .dest = &fs2lLayer,
                                     .prompt = &toLayerDialogPrompt,
                                     .mode = MODE_DIALOG,
                                     .next = fs2lApply};

static const ReqDesc mpoly2lLayerReq = {.kind = REQ_LAYER,
                                        .dest = &mpolyLayer,
                                        .prompt = &mpolyLayerDialogPrompt,
                                        .mode = MODE_DIALOG,
                                        .next = mpoly2lApply};

static const ReqDesc ls2lwStyleReq = {.kind = REQ_LINE_STYLE,
                                      .dest = &colorStyleKey,
                                      .prompt = &lineStyleDialogPrompt,
                                      .mode = MODE_DIALOG,
                                      .next = ls2lwAskWidth};
static const ReqDesc ls2lwWidthReq = {.kind = REQ_DISTANCE,
                                      .dest = &newLineWidth,
                                      .prompt = &newLineWidthPrompt,
                                      .mode = MODE_DIALOG,
                                      .next = ls2lwApply};

// L2LW's layer request is the one layer request asked in mode 0.
static const ReqDesc l2lwLayerReq = {.kind = REQ_LAYER,
                                     .dest = &l2lwLayer,
                                     .prompt = &layerDialogPrompt,
                                     .mode = MODE_LAYER_NAME,
                                     .next = l2lwAskWidth};
static const ReqDesc l2lwWidthReq = {.kind = REQ_DISTANCE,
                                     .dest = &newLineWidth,
                                     .prompt = &newLineWidthPrompt,
                                     .mode = MODE_DIALOG,
                                     .next = l2lwApply};

// ---- The shape every chain shares ----------------------------------------

// A final step: unless cancelled, one scan of every entity; then the end.
static int32_t scanAllThenEnd(int32_t cancel, ScanProc scan) {
  if (cancel == 0) DLScan(0, scan, SCAN_ALL, 0, 0);
  return CmdEnd();
}

// ---- FS2FS and FSN2FSN -----------------------------------------------------

// FS2FS: fill style from the dialog, then fill style to set; replaces the first by the second.
int32_t XPCALL fs2fsHandler() { return ReqData(&fs2fsFromReq); }

static int32_t XPCALL fs2fsAskTo(int32_t cancel, int32_t, int32_t) {
  return askNext(cancel, &fs2fsToReq);
}

// FSN2FSN: fill style number, then number to set; replaces the first by the second.
int32_t XPCALL fsn2fsnHandler() { return ReqData(&fsn2fsnFromReq); }

static int32_t XPCALL fsn2fsnAskTo(int32_t cancel, int32_t, int32_t) {
  return askNext(cancel, &fsn2fsnToReq);
}

static int32_t XPCALL fillStyleApply(int32_t cancel, int32_t, int32_t) {
  return scanAllThenEnd(cancel, fillStyleScan);
}

XPSCAN static int32_t XPCALL fillStyleScan(int32_t, void* entity, int32_t, int32_t) {
  if (widen(entity, ent::fillStyle) == fsFrom) [[unlikely]] {
    EUndraw(entity);
    XPINSLOT(entity);
    storeLow(entity, ent::fillStyle, fsTo);
    EDraw(entity);
  }
  return 0;
}

// ---- C2LW --------------------------------------------------------------

// C2LW: colour, then new line width; sets the width of every entity of that colour.
int32_t XPCALL c2lwHandler() { return ReqData(&c2lwColorReq); }

static int32_t XPCALL c2lwAskWidth(int32_t cancel, int32_t, int32_t) {
  return askNext(cancel, &c2lwWidthReq);
}

static int32_t XPCALL c2lwApply(int32_t cancel, int32_t, int32_t) {
  return scanAllThenEnd(cancel, c2lwScan);
}

// C2LW's, LS2LW's and L2LW's change, made inside each scan procedure on the
// scan's own argument.
[[gnu::always_inline]] static inline void setLineWidth(void*& entity) {
  EUndraw(entity);
  XPINSLOT(entity);
  storeFloatBits(entity, ent::lineWidth, &newLineWidth);
  EDraw(entity);
}

XPSCAN static int32_t XPCALL c2lwScan(int32_t, void* entity, int32_t, int32_t) {
  if (widen(entity, ent::color) == c2lwColor) [[unlikely]] setLineWidth(entity);
  return 0;
}

// ---- C2LS --------------------------------------------------------------

// C2LS: colour, then new line style; sets the line style of every entity of that colour.
int32_t XPCALL c2lsHandler() { return ReqData(&c2lsColorReq); }

static int32_t XPCALL c2lsAskStyle(int32_t cancel, int32_t, int32_t) {
  return askNext(cancel, &c2lsStyleReq);
}

static int32_t XPCALL c2lsApply(int32_t cancel, int32_t, int32_t) {
  return scanAllThenEnd(cancel, c2lsScan);
}

XPSCAN static int32_t XPCALL c2lsScan(int32_t, void* entity, int32_t, int32_t) {
  if (widen(entity, ent::color) == colorStyleKey) [[unlikely]] {
    EUndraw(entity);
    XPINSLOT(entity);
    storeLow(entity, ent::lineStyle, newLineStyle);
    EDraw(entity);
  }
  return 0;
}

// ---- FS2L --------------------------------------------------------------

// FS2L: fill style, then layer; moves every entity of that fill style to the layer.
int32_t XPCALL fs2lHandler() { return ReqData(&fs2lFillStyleReq); }

static int32_t XPCALL fs2lAskLayer(int32_t cancel, int32_t, int32_t) {
  return askNext(cancel, &fs2lLayerReq);
}

static int32_t XPCALL fs2lApply(int32_t cancel, int32_t, int32_t) {
  return scanAllThenEnd(cancel, fs2lScan);
}

XPSCAN static int32_t XPCALL fs2lScan(int32_t, void* entity, int32_t, int32_t) {
  if (widen(entity, ent::fillStyle) == fs2lFillStyle) [[unlikely]]
    storeLow(entity, ent::layer, fs2lLayer);
  return 0;
}

// ---- MPOLY2L -----------------------------------------------------------

// MPOLY2L: layer; moves every multipoly to that layer.
int32_t XPCALL mpoly2lHandler() { return ReqData(&mpoly2lLayerReq); }

static int32_t XPCALL mpoly2lApply(int32_t cancel, int32_t, int32_t) {
  return scanAllThenEnd(cancel, mpoly2lScan);
}

XPSCAN static int32_t XPCALL mpoly2lScan(int32_t, void* entity, int32_t, int32_t) {
  if (widen(entity, ent::type) == ENT_MPOLY) [[unlikely]] storeLow(entity, ent::layer, mpolyLayer);
  return 0;
}

// ---- LS2LW -------------------------------------------------------------

// LS2LW: line style, then new line width; sets the width of every entity of that line style.
int32_t XPCALL ls2lwHandler() { return ReqData(&ls2lwStyleReq); }

static int32_t XPCALL ls2lwAskWidth(int32_t cancel, int32_t, int32_t) {
  return askNext(cancel, &ls2lwWidthReq);
}

static int32_t XPCALL ls2lwApply(int32_t cancel, int32_t, int32_t) {
  return scanAllThenEnd(cancel, ls2lwScan);
}

XPSCAN static int32_t XPCALL ls2lwScan(int32_t, void* entity, int32_t, int32_t) {
  if (widen(entity, ent::lineStyle) == colorStyleKey) [[unlikely]] setLineWidth(entity);
  return 0;
}

// ---- L2LW --------------------------------------------------------------

// L2LW: layer, then new line width; sets the width of every entity on that layer.
int32_t XPCALL l2lwHandler() { return ReqData(&l2lwLayerReq); }

static int32_t XPCALL l2lwAskWidth(int32_t cancel, int32_t, int32_t) {
  return askNext(cancel, &l2lwWidthReq);
}

static int32_t XPCALL l2lwApply(int32_t cancel, int32_t, int32_t) {
  return scanAllThenEnd(cancel, l2lwScan);
}

XPSCAN static int32_t XPCALL l2lwScan(int32_t, void* entity, int32_t, int32_t) {
  if (widen(entity, ent::layer) == l2lwLayer) [[unlikely]] setLineWidth(entity);
  return 0;
}
