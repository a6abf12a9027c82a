// A second module that plays an older host: it exports the host operations
// under the host's names, but not SetPickA. When HostOptions::hasSetPickA is
// false, the stand-in writes this module's handle into the block's
// hostModule, so SETPICKA's lookup goes through the real GetProcAddress of
// Windows into a real module that lacks the export, exactly as on an old
// host. (Rewriting the plug-in's import of GetProcAddress, or building a
// second stand-in executable, would either test a fake lookup or double
// every test program.)
//
// Each operation forwards to the running host's own export, found by name,
// so the module behaves as the host does for everything else.
#include <windows.h>

#include "host/host_ops.h"

static void* hostExport(const char* name) {
  static HMODULE host = GetModuleHandleA(nullptr);
  return reinterpret_cast<void*>(GetProcAddress(host, name));
}

#define TO_HOST(op, exportName) reinterpret_cast<decltype(&op)>(hostExport(exportName))

extern "C" {

int32_t XPCALL XPRegCmd(XPRegBlock* b) { return TO_HOST(XPRegCmd, "__XPRegCmd@4")(b); }
int32_t XPCALL XPUnregCmd(XPRegBlock* b) { return TO_HOST(XPUnregCmd, "__XPUnregCmd@4")(b); }
int32_t XPCALL ReqData(const ReqDesc* r) { return TO_HOST(ReqData, "__ReqData@4")(r); }
int32_t XPCALL CmdEnd() { return TO_HOST(CmdEnd, "__CmdEnd@0")(); }
int32_t XPCALL FormSt(const PromptList* p, char* out) {
  return TO_HOST(FormSt, "__FormSt@8")(p, out);
}
int32_t XPCALL SetVar(const char* n, const char* v) { return TO_HOST(SetVar, "__SetVar@8")(n, v); }
int32_t XPCALL ErrorBox(const char* m) { return TO_HOST(ErrorBox, "__ErrorBox@4")(m); }
int32_t XPCALL DLScan(int32_t z, ScanProc proc, uint32_t f, int32_t p1, int32_t p2) {
  return TO_HOST(DLScan, "_DLScan@20")(z, proc, f, p1, p2);
}
int32_t XPCALL EUndraw(void* e) { return TO_HOST(EUndraw, "__EUndraw@4")(e); }
int32_t XPCALL EDraw(void* e) { return TO_HOST(EDraw, "__EDraw@4")(e); }
int32_t XPCALL DLSelect(void* e) { return TO_HOST(DLSelect, "_DLSelect@4")(e); }
void* XPCALL DLClone(void* e) { return TO_HOST(DLClone, "_DLClone@4")(e); }
int32_t XPCALL DLErase(void* e) { return TO_HOST(DLErase, "_DLErase@4")(e); }
int32_t XPCALL ClearSel() { return TO_HOST(ClearSel, "_ClearSel@0")(); }
int32_t XPCALL MarkUndo() { return TO_HOST(MarkUndo, "_MarkUndo@0")(); }
void* XPCALL GetHeaderAdr() { return TO_HOST(GetHeaderAdr, "__GetHeaderAdr@0")(); }
int32_t XPCALL GetLayerNr(const char* n) { return TO_HOST(GetLayerNr, "__GetLayerNr@4")(n); }
int32_t XPCALL AddLayer(const char* n) { return TO_HOST(AddLayer, "__AddLayer@4")(n); }
int32_t XPCALL UpdScreenTools() { return TO_HOST(UpdScreenTools, "_UpdScreenTools@0")(); }
void* XPCALL GetIBlk(int32_t n) { return TO_HOST(GetIBlk, "__GetIBlk@4")(n); }
int32_t XPCDECL IBlkSVC(int32_t a, int32_t b, void* blk) {
  return TO_HOST(IBlkSVC, "_IBlkSVC@0")(a, b, blk);
}
int32_t XPCALL GetColorNr() { return TO_HOST(GetColorNr, "__GetColorNr@0")(); }

}  // extern "C"
