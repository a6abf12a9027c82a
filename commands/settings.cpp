// Settings: SETUNITS sets the drawing header's inches per drawing unit,
// SETPICKA the host's pick aperture. Each is a chain of one request:
// handler -> request -> step, which applies the answer unless the request was
// cancelled and then ends the command. Neither redraws or opens an undo step.
//
// SETUNITS loads the header's present value into its answer before asking,
// so the prompt shows it in place of "!01". SETPICKA looks the host's
// SetPickA up by name at every answered run, since older hosts lack it, and
// tells the user so when it is missing.

#include "commands/handlers.h"
#include "hostapi/fields.h"
#include "hostapi/host_ops.h"
#include "hostapi/win_api.h"

// ---- Answers -----------------------------------------------------------

static float unitsValue;      // SETUNITS: shown, then answered, then stored
static int32_t pickAperture;  // SETPICKA: the aperture to set

// ---- Prompts and requests ------------------------------------------------

static const PromptList1 unitsPrompt = {
    /* text */ {"Inches per drawing unit [!01]:"},
    /* arg  */ XP_SHOWS(&unitsValue, FMT_DRAWING_UNIT),
};
static const PromptList pickAperturePrompt = {"Set pick aperture:"};

static int32_t XPCALL setunitsApply(int32_t cancel, int32_t, int32_t);
static int32_t XPCALL setpickaApply(int32_t cancel, int32_t, int32_t);

static const ReqDesc setunitsReq = {.kind = REQ_DISTANCE,
                                    .dest = &unitsValue,
                                    .prompt = &unitsPrompt.head,
                                    .mode = MODE_DIALOG,
                                    .next = setunitsApply};
static const ReqDesc setpickaReq = {.kind = REQ_INTEGER,
                                    .dest = &pickAperture,
                                    .prompt = &pickAperturePrompt,
                                    .mode = MODE_TYPED,
                                    .next = setpickaApply};

// ---- SETUNITS ----------------------------------------------------------

// SETUNITS: inches per drawing unit, showing the present value; writes the answer into the header.
int32_t XPCALL setunitsHandler() {
  copyFloatBits(&unitsValue, GetHeaderAdr(), hdr::inchesPerUnit);
  return ReqData(&setunitsReq);
}

// The header is fetched anew rather than kept from the handler.
static int32_t XPCALL setunitsApply(int32_t cancel, int32_t, int32_t) {
  if (cancel == 0) storeFloatBits(GetHeaderAdr(), hdr::inchesPerUnit, &unitsValue);
  return CmdEnd();
}

// ---- SETPICKA ----------------------------------------------------------

// SETPICKA: pick aperture; hands it to the host's SetPickA, or says the host is too old.
int32_t XPCALL setpickaHandler() { return ReqData(&setpickaReq); }

static int32_t XPCALL setpickaApply(int32_t cancel, int32_t, int32_t) {
  if (cancel == 0) {
    void* found = GetProcAddress(registeredHostModule(), SETPICKA_EXPORT_NAME);
    if (found != nullptr) {
      reinterpret_cast<SetPickAProc>(found)(pickAperture);
    } else {
      ErrorBox("You need to update your CAD_program to use this command");
    }
  }
  return CmdEnd();
}
