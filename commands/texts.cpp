// Texts and notes: three commands that each change the drawing as one undo
// step. They never write the record a scan hands them: a text is changed
// through the copy that DLClone returns, and a note is deleted with DLErase.
//
// FONTARIAL and DELNOTES act at once in their handler: ClearSel, MarkUndo,
// one scan, CmdEnd. STRFACT is a chain: handler -> stretch factor request ->
// middle step -> selection request -> final step, which opens the undo step
// and scans what was selected. A cancel at either request ends the run at the
// next step with CmdEnd alone: no undo step, no scan.
//
// The scan procedures are laid out as those of the attribute commands
// (attributes.cpp): an entity that is not for the scan falls through to the
// return, the match path ([[unlikely]]) follows it, and the visited entity
// is read again from its argument slot after a host call (XPINSLOT).

#include "commands/chain.h"
#include "commands/handlers.h"
#include "hostapi/fields.h"
#include "hostapi/host_ops.h"

// ---- STRFACT's answer and requests ---------------------------------------

// The stretch factor to set. Shown by its own prompt, so it starts at 1.
static float newStretch = 1.0f;

static const PromptList1 stretchFactorPrompt = {
    /* text */ {"Stretch factor [!01]:"},
    /* arg  */ XP_SHOWS(&newStretch, FMT_VALUE),
};
// The selection request asks with an empty text.
static const PromptList selectionPrompt = {""};

static int32_t XPCALL strfactAskSelection(int32_t cancel, int32_t, int32_t);
static int32_t XPCALL strfactApply(int32_t cancel, int32_t, int32_t);
static int32_t XPCALL fontArialScan(int32_t, void* entity, int32_t, int32_t);
static int32_t XPCALL stretchScan(int32_t, void* entity, int32_t, int32_t);
static int32_t XPCALL noteEraseScan(int32_t, void* entity, int32_t, int32_t);

static const ReqDesc strfactFactorReq = {.kind = REQ_REAL,
                                         .dest = &newStretch,
                                         .prompt = &stretchFactorPrompt.head,
                                         .mode = MODE_TYPED,
                                         .next = strfactAskSelection};
static const ReqDesc strfactSelectionReq = {.kind = REQ_SELECTION,
                                            .dest = nullptr,
                                            .prompt = &selectionPrompt,
                                            .mode = MODE_PICK,
                                            .next = strfactApply};

// ---- FONTARIAL ---------------------------------------------------------

// FONTARIAL: no question; sets every text to the Arial font (0) as one undo step.
int32_t XPCALL fontarialHandler() {
  ClearSel();
  MarkUndo();
  DLScan(0, fontArialScan, SCAN_TEXTS, 0, 0);
  return CmdEnd();
}

// Every text visited is selected and set to font 0 through its clone, also
// one already in font 0.
XPSCAN static int32_t XPCALL fontArialScan(int32_t, void* entity, int32_t, int32_t) {
  if (widen(entity, ent::type) == ENT_TEXT) [[unlikely]] {
    DLSelect(entity);
    XPINSLOT(entity);
    void* clone = DLClone(entity);
    if (clone != nullptr) {
      // The clone takes the visited entity's slot, which the scan no longer
      // needs, and is kept there across EUndraw.
      entity = clone;
      XPINSLOT(entity);
      EUndraw(entity);
      XPINSLOT(entity);
      storeLow(entity, ent::font, 0);
      EDraw(entity);
    }
  }
  return 0;
}

// ---- STRFACT -----------------------------------------------------------

// STRFACT: stretch factor, then a selection; gives the selected texts that stretch factor as one
// undo step.
int32_t XPCALL strfactHandler() { return ReqData(&strfactFactorReq); }

static int32_t XPCALL strfactAskSelection(int32_t cancel, int32_t, int32_t) {
  return askNext(cancel, &strfactSelectionReq);
}

static int32_t XPCALL strfactApply(int32_t cancel, int32_t, int32_t) {
  if (cancel == 0) {
    MarkUndo();
    DLScan(0, stretchScan, SCAN_SELECTION, 0, 0);
  }
  return CmdEnd();
}

// A text whose stretch already equals the answer is left alone. When no
// clone comes back, the visited record, already undrawn, is drawn again as
// it stands.
XPSCAN static int32_t XPCALL stretchScan(int32_t, void* entity, int32_t, int32_t) {
  if (widen(entity, ent::type) == ENT_TEXT) [[unlikely]] {
    if (!floatEquals(entity, ent::stretch, &newStretch)) {
      EUndraw(entity);
      XPINSLOT(entity);
      void* clone = DLClone(entity);
      if (clone != nullptr) {
        storeFloatBits(clone, ent::stretch, &newStretch);
        EDraw(clone);
      } else {
        XPINSLOT(entity);
        EDraw(entity);
      }
    }
  }
  return 0;
}

// ---- DELNOTES ----------------------------------------------------------

// DELNOTES: no question; deletes every note as one undo step.
int32_t XPCALL delnotesHandler() {
  ClearSel();
  MarkUndo();
  DLScan(0, noteEraseScan, SCAN_NOTES, 0, 0);
  return CmdEnd();
}

// DLErase takes the note off the screen itself; the scan goes on after it.
XPSCAN static int32_t XPCALL noteEraseScan(int32_t, void* entity, int32_t, int32_t) {
  if (widen(entity, ent::type) == ENT_NOTE) [[unlikely]] DLErase(entity);
  return 0;
}
