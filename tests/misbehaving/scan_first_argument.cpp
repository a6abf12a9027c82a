// Scans with 7 as DLScan's first argument.
#include "tests/misbehaving/module.h"

static int32_t XPCALL scan(int32_t, void*, int32_t, int32_t) { return 0; }

extern "C" int32_t XPCALL breakHandler() {
  DLScan(7, scan, kScanAll, 0, 0);
  return CmdEnd();
}
