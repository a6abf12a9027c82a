// The host operations as the plug-in calls them, under the host's names.
// Each forwards to the current Host; with none (a plug-in loaded outside any
// host) they do nothing and return 0.
#include "host/host_ops.h"

#include "standin/operations/host_impl.h"

using standin::Host;

namespace {
template <typename F>
auto withHost(F f) -> decltype(f(std::declval<Host::Impl&>())) {
  Host* h = Host::current();
  if (h == nullptr) return {};
  return f(h->impl());
}
}  // namespace

#define FORWARD(expr) return withHost([&](Host::Impl& h) { return h.expr; })

extern "C" {

int32_t XPCALL XPRegCmd(XPRegBlock* block) { FORWARD(xpRegCmd(block)); }
int32_t XPCALL XPUnregCmd(XPRegBlock* block) { FORWARD(xpUnregCmd(block)); }

int32_t XPCALL ReqData(const ReqDesc* request) { FORWARD(reqData(request)); }
int32_t XPCALL CmdEnd() { FORWARD(cmdEnd()); }
int32_t XPCALL FormSt(const PromptList* prompt, char* output) { FORWARD(formSt(prompt, output)); }
int32_t XPCALL SetVar(const char* name, const char* value) { FORWARD(setVar(name, value)); }
int32_t XPCALL ErrorBox(const char* message) { FORWARD(errorBox(message)); }

int32_t XPCALL DLScan(int32_t zero, ScanProc proc, uint32_t scanFlags, int32_t p1, int32_t p2) {
  FORWARD(dlScan(zero, proc, scanFlags, p1, p2));
}
int32_t XPCALL EUndraw(void* entity) { FORWARD(eUndraw(entity)); }
int32_t XPCALL EDraw(void* entity) { FORWARD(eDraw(entity)); }
int32_t XPCALL DLSelect(void* entity) { FORWARD(dlSelect(entity)); }
void* XPCALL DLClone(void* entity) { FORWARD(dlClone(entity)); }
int32_t XPCALL DLErase(void* entity) { FORWARD(dlErase(entity)); }
int32_t XPCALL ClearSel() { FORWARD(clearSel()); }
int32_t XPCALL MarkUndo() { FORWARD(markUndo()); }

void* XPCALL GetHeaderAdr() { FORWARD(getHeaderAdr()); }
int32_t XPCALL GetLayerNr(const char* name) { FORWARD(getLayerNr(name)); }
int32_t XPCALL AddLayer(const char* name) { FORWARD(addLayer(name)); }
int32_t XPCALL UpdScreenTools() { FORWARD(updScreenTools()); }
void* XPCALL GetIBlk(int32_t blockNr) { FORWARD(getIBlk(blockNr)); }
int32_t XPCDECL IBlkSVC(int32_t a, int32_t b, void* block) { FORWARD(iBlkSvc(a, b, block)); }
int32_t XPCALL GetColorNr() { FORWARD(getColorNr()); }

// Looked up by name at run time (GetProcAddress "_SetPickA@4"), since older
// hosts lack it.
int32_t XPCALL SetPickA(int32_t aperture) { FORWARD(setPickA(aperture)); }

}  // extern "C"
