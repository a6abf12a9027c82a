// A second module that plays an older host: it exports the host operations
// under the host's names, but not SetPickA (its export table is made
// without it, see win32.cmake). When HostOptions::hasSetPickA is false, the
// stand-in writes this module's handle into the block's hostModule, so
// SETPICKA's lookup goes through the real GetProcAddress of Windows into a
// real module that lacks the export, exactly as on an old host. (Rewriting
// the plug-in's import of GetProcAddress, or building a second stand-in
// executable, would either test a fake lookup or double every test program.)
//
// Each operation forwards to the running host's own export, found by name,
// so the module behaves as the host does for everything else.
#include <windows.h>

#include "standin/interface/host_operations.h"

static void* hostExport(const char* name) {
  static HMODULE host = GetModuleHandleA(nullptr);
  return reinterpret_cast<void*>(GetProcAddress(host, name));
}

#define DFX_FORWARD_OPERATION(ret, conv, name, exportName, method, params, args) \
  ret conv name params {                                                         \
    using Operation = ret(conv*) params;                                         \
    return reinterpret_cast<Operation>(hostExport(exportName)) args;             \
  }

extern "C" {
DFX_HOST_OPERATIONS(DFX_DECLARE_OPERATION)
DFX_HOST_OPERATIONS(DFX_FORWARD_OPERATION)
}
