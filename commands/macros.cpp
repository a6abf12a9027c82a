// Macro helpers: four commands that ask for the name of a macro variable,
// make one value into text and store it there with SetVar. They leave the
// drawing as it is.
//
// Chains (a cancel at any request ends the run at the next step with CmdEnd
// alone, and no variable is set):
//   GVD:   name -> decimals -> value -> final step (FormSt formats the value)
//   GDATE: name -> final step (today's date in UTC, as YYYY-MM-DD)
//   GCOL:  name -> final step (GetColorNr asks for a colour)
//   GCOLE: name -> picked entity -> final step (that entity's colour)
// GVD, GCOL and GCOLE answer the name into one buffer; GDATE has its own.

#include "commands/chain.h"
#include "commands/handlers.h"
#include "hostapi/fields.h"
#include "hostapi/host_ops.h"
#include "hostapi/win_api.h"

typedef GuardedText<128> VarNameText;  // a macro variable's name
typedef GuardedText<64> ValueText;     // a value formatted for a variable
typedef GuardedText<16> NumberText;    // a 32-bit integer in decimal

// ---- Answers -----------------------------------------------------------

static VarNameText macroVarName;  // GVD, GCOL, GCOLE: the variable to set
static VarNameText gdateVarName;  // GDATE: the variable to set
static int32_t gvdDecimals;       // GVD: decimals; its low 8 bits are used
static float gvdValue;            // GVD: the value to format
static void* gcoleEntity;         // GCOLE: the picked EntityRec, 0 for none

// ---- Prompts (GVD and GDATE share one, GCOL and GCOLE the other) ----------

static const PromptList variableBlankPrompt = {"Variable: "};
static const PromptList variablePrompt = {"Variable:"};
static const PromptList decimalsPrompt = {"Decimals:"};
// Spelt so on purpose: the host shows this text and users' macros answer it
// by it; the tests pin it.
static const PromptList valuePrompt = {"Vaule:"};
static const PromptList entityPrompt = {"Entity:"};

// ---- Steps named by the requests -----------------------------------------

static int32_t XPCALL gvdAskDecimals(int32_t cancel, int32_t, int32_t);
static int32_t XPCALL gvdAskValue(int32_t cancel, int32_t, int32_t);
static int32_t XPCALL gvdApply(int32_t cancel, int32_t, int32_t);
static int32_t XPCALL gdateApply(int32_t cancel, int32_t, int32_t);
static int32_t XPCALL gcolApply(int32_t cancel, int32_t, int32_t);
static int32_t XPCALL gcoleAskEntity(int32_t cancel, int32_t, int32_t);
static int32_t XPCALL gcoleApply(int32_t cancel, int32_t, int32_t);

// ---- Requests ------------------------------------------------------------

static const ReqDesc gvdNameReq = {.kind = REQ_TEXT,
                                   .flags = REQF_VARIABLE_NAME,
                                   .dest = macroVarName.text,
                                   .prompt = &variableBlankPrompt,
                                   .mode = MODE_TYPED,
                                   .next = gvdAskDecimals};
static const ReqDesc gvdDecimalsReq = {.kind = REQ_INTEGER,
                                       .dest = &gvdDecimals,
                                       .prompt = &decimalsPrompt,
                                       .mode = MODE_TYPED,
                                       .next = gvdAskValue};
static const ReqDesc gvdValueReq = {.kind = REQ_REAL,
                                    .dest = &gvdValue,
                                    .prompt = &valuePrompt,
                                    .mode = MODE_TYPED,
                                    .next = gvdApply};

static const ReqDesc gdateNameReq = {.kind = REQ_TEXT,
                                     .flags = REQF_VARIABLE_NAME,
                                     .dest = gdateVarName.text,
                                     .prompt = &variableBlankPrompt,
                                     .mode = MODE_TYPED,
                                     .next = gdateApply};

static const ReqDesc gcolNameReq = {.kind = REQ_TEXT,
                                    .flags = REQF_VARIABLE_NAME,
                                    .dest = macroVarName.text,
                                    .prompt = &variablePrompt,
                                    .mode = MODE_TYPED,
                                    .next = gcolApply};

static const ReqDesc gcoleNameReq = {.kind = REQ_TEXT,
                                     .flags = REQF_VARIABLE_NAME,
                                     .dest = macroVarName.text,
                                     .prompt = &variablePrompt,
                                     .mode = MODE_TYPED,
                                     .next = gcoleAskEntity};
static const ReqDesc gcoleEntityReq = {.kind = REQ_PICK,
                                       .dest = &gcoleEntity,
                                       .prompt = &entityPrompt,
                                       .mode = MODE_PICK,
                                       .next = gcoleApply};

// ---- GVD ---------------------------------------------------------------

// GVD: variable name, decimals, value; stores the value with that many decimals in the variable.
int32_t XPCALL gvdHandler() { return ReqData(&gvdNameReq); }

static int32_t XPCALL gvdAskDecimals(int32_t cancel, int32_t, int32_t) {
  return askNext(cancel, &gvdDecimalsReq);
}

static int32_t XPCALL gvdAskValue(int32_t cancel, int32_t, int32_t) {
  return askNext(cancel, &gvdValueReq);
}

// FormSt formats through a prompt list of the placeholder alone, built here
// for each run since its decimals byte is the user's.
static int32_t XPCALL gvdApply(int32_t cancel, int32_t, int32_t) {
  if (cancel == 0) {
    const PromptList1 format = {
        /* text */ {"!01"},
        /* arg  */ {&gvdValue, FMT_VALUE, 0, VAL_FLOAT32, static_cast<uint8_t>(gvdDecimals)},
    };
    ValueText value = {};
    FormSt(&format.head, value.text);
    SetVar(macroVarName.text, value.text);
  }
  return CmdEnd();
}

// ---- GDATE -------------------------------------------------------------

// GDATE: variable name; stores today's date in Coordinated Universal Time, YYYY-MM-DD.
int32_t XPCALL gdateHandler() { return ReqData(&gdateNameReq); }

static int32_t XPCALL gdateApply(int32_t cancel, int32_t, int32_t) {
  if (cancel == 0) {
    SystemTime now;
    GetSystemTime(&now);
    ValueText date = {};
    wsprintfA(date.text, "%04d-%02d-%02d", static_cast<int32_t>(now.year),
              static_cast<int32_t>(now.month), static_cast<int32_t>(now.day));
    SetVar(gdateVarName.text, date.text);
  }
  return CmdEnd();
}

// ---- GCOL --------------------------------------------------------------

// GCOL: variable name; lets the user choose a colour and stores its number in the variable.
int32_t XPCALL gcolHandler() { return ReqData(&gcolNameReq); }

// GetColorNr may leave its choice in the header's current colour; that is
// the answer when it returns none (a negative value), and the current colour
// is put back either way.
static int32_t XPCALL gcolApply(int32_t cancel, int32_t, int32_t) {
  if (cancel == 0) {
    void* header = GetHeaderAdr();
    int32_t savedColor = widen(header, hdr::curColor);
    int32_t color = GetColorNr();
    if (color < 0) color = widen(header, hdr::curColor);
    storeLow(header, hdr::curColor, savedColor);
    UpdScreenTools();
    NumberText number = {};
    wsprintfA(number.text, "%d", color);
    SetVar(macroVarName.text, number.text);
  }
  return CmdEnd();
}

// ---- GCOLE -------------------------------------------------------------

// GCOLE: variable name, then a picked entity; stores the entity's colour number in the variable.
int32_t XPCALL gcoleHandler() { return ReqData(&gcoleNameReq); }

static int32_t XPCALL gcoleAskEntity(int32_t cancel, int32_t, int32_t) {
  return askNext(cancel, &gcoleEntityReq);
}

// A pick of nothing leaves 0 in gcoleEntity and sets no variable.
static int32_t XPCALL gcoleApply(int32_t cancel, int32_t, int32_t) {
  if (cancel == 0 && gcoleEntity != nullptr) {
    NumberText number = {};
    wsprintfA(number.text, "%d", widen(gcoleEntity, ent::color));
    SetVar(macroVarName.text, number.text);
  }
  return CmdEnd();
}
