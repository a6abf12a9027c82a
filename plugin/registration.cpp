// What the host learns of the plug-in: the names of its commands, their
// handlers and the about text, all reached from one registration block.
// Everything here is constant-initialised module data; after XPRegCmd the
// host may keep the addresses, and nothing here changes but selfModule.

#include "plugin/registration.h"

#include "commands/handlers.h"
#include "hostapi/host_ops.h"
#include "plugin/command_list.h"

// Each name followed by its NUL; the string's own NUL is the empty name that
// ends the list.
#define NAME_ENTRY(name, handler) #name "\0"
static const char CmdNameList[] = ORVEL_COMMANDS(NAME_ENTRY);
#undef NAME_ENTRY
static_assert(sizeof(CmdNameList) == 133, "19 names, their NULs and the empty name");

static const char aboutLines[] =
    "ORVEL batch edits and macro helpers\n"
    "for the Draftix and Sketchix CAD programs\n"
    "by the ORVEL developers\n"
    "\n"
    "ORVEL " ORVEL_VERSION_TEXT " commands:\n"
    "\n"
    "Requires Draftix or Sketchix version 6.03 or higher\n"
    "\n"
    "\tFS2FS - Change Fill Style to Fill Style\n"
    "\tFSN2FSN - Change Fill Style number to Fill Style number\n"
    "\tC2LW - Change line width for all entities with a certain color\n"
    "\tLS2LW - Change line width for all entities with a certain line style\n"
    "\tL2LW - Change line width for all entities on a layer\n"
    "\tC2LS - Change line style for all entities with a certain color\n"
    "\tFS2L - Change layer for all entities with a certain fill style\n"
    "\tADDLAYER - Add a new (empty) layer\n"
    // "Rearange" spelt so on purpose: the host shows the text as it stands,
    // and the tests pin it.
    "\tFIXLAYER - Rearange all layernumbers\n"
    "\tMPOLY2L - Move all multipolys to one layer\n"
    "\tFONTARIAL - Set all texts to the Arial font\n"
    "\tSETUNITS - Set drawing unit\n"
    "\tSTRFACT - Set stretch factor\n"
    "\tGVD - Get value with decimals\n"
    "\tGDATE - Get todays date\n"
    "\tDELNOTES - Delete all notes in the drawing\n"
    "\tSETPICKA - Set pick aperture value\n"
    "\tGCOL - Macro command to ask for color\n"
    "\tGCOLE - Macro command to get color for entity\n"
    "\n"
    "Free to use and to pass on unchanged.\n"
    "Use at your own risk: keep a copy of your drawings.";

static const PromptList AboutText = {aboutLines};

// The about entry: the host shows the description; no command runs.
static int32_t XPCALL aboutEntry() { return FormSt(&AboutText, FORMST_SHOW); }

#define PROC_ENTRY(name, handler) handler,
static const CmdProc CmdProcTable[] = {aboutEntry, ORVEL_COMMANDS(PROC_ENTRY) 0};
#undef PROC_ENTRY
#define COUNT_ENTRY(name, handler) +1
constexpr int kCommandCount = 0 ORVEL_COMMANDS(COUNT_ENTRY);
#undef COUNT_ENTRY
// The host reads the table as 4-byte words up to the null entry.
static_assert(sizeof(CmdProcTable) == (kCommandCount + 2) * 4,
              "about entry, a handler per command, null entry");

XPRegBlock orvelRegBlock = {
    /* word0      */ 0,
    /* cmdNames   */ CmdNameList,
    /* cmdProcs   */ CmdProcTable,
    /* word3..5   */ 0,
    0,
    0,
    /* word6      */ 0x0000F000,
    /* selfModule */ 0,
    /* word8      */ 500,
    /* word9, 10  */ 0,
    0,
    /* word11     */ 500,
    /* word12, 13 */ 0,
    0,
    /* hostModule */ 0,
    /* tail       */ {0, 0, 0, 0, 0, 0},
};

// The host writes hostModule at XPRegCmd; read where it is needed, never copied.
void* registeredHostModule() { return orvelRegBlock.hostModule; }
