// The host's exported operations, under the host's own names.
//
// All are stdcall, as the @N of their export names says, except IBlkSVC: it
// is exported as "_IBlkSVC@0" yet reads three values from the stack and pops
// none of them, so it must be called as a caller-cleans (cdecl) call with
// three arguments. A stdcall declaration with three parameters would leave
// the stack 12 bytes off after each call.
//
// XPIMPORT (hostapi/abi.h): in the plug-in's Windows build they are imported
// from the host executable and called through the import table.
//
// SetPickA is not declared here: older hosts lack it, so it is looked up at
// run time (see the SETPICKA command).
#pragma once

#include <stdint.h>

#include "hostapi/records.h"

extern "C" {

XPIMPORT int32_t XPCALL XPRegCmd(XPRegBlock* block);
XPIMPORT int32_t XPCALL XPUnregCmd(XPRegBlock* block);

XPIMPORT int32_t XPCALL ReqData(const ReqDesc* request);
XPIMPORT int32_t XPCALL CmdEnd();
XPIMPORT int32_t XPCALL FormSt(const PromptList* prompt, char* output);
XPIMPORT int32_t XPCALL SetVar(const char* name, const char* value);
XPIMPORT int32_t XPCALL ErrorBox(const char* message);

XPIMPORT int32_t XPCALL DLScan(int32_t zero, ScanProc proc, uint32_t scanFlags, int32_t p1,
                               int32_t p2);
XPIMPORT int32_t XPCALL EUndraw(void* entity);
XPIMPORT int32_t XPCALL EDraw(void* entity);
XPIMPORT int32_t XPCALL DLSelect(void* entity);
XPIMPORT void* XPCALL DLClone(void* entity);
XPIMPORT int32_t XPCALL DLErase(void* entity);
XPIMPORT int32_t XPCALL ClearSel();
XPIMPORT int32_t XPCALL MarkUndo();

XPIMPORT void* XPCALL GetHeaderAdr();
XPIMPORT int32_t XPCALL GetLayerNr(const char* name);
XPIMPORT int32_t XPCALL AddLayer(const char* name);
XPIMPORT int32_t XPCALL UpdScreenTools();
XPIMPORT void* XPCALL GetIBlk(int32_t blockNr);
XPIMPORT int32_t XPCDECL IBlkSVC(int32_t a, int32_t b, void* block);
XPIMPORT int32_t XPCALL GetColorNr();

}  // extern "C"

// FormSt's output that means "show the text to the user".
#define FORMST_SHOW ((char*)3)

// The optional pick-aperture operation and the name it is exported under.
typedef int32_t(XPCALL* SetPickAProc)(int32_t aperture);
#define SETPICKA_EXPORT_NAME "_SetPickA@4"

// Scan flags the commands pass.
enum : uint32_t {
  SCAN_ALL = 0x2000,
  SCAN_TEXTS = 0x2800,
  SCAN_SELECTION = 0x11000,
  SCAN_NOTES = 0,
};
