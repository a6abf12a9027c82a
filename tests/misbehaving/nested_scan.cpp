// A scan procedure that starts another scan.
#include "tests/misbehaving/module.h"

static int32_t XPCALL inner(int32_t, void*, int32_t, int32_t) { return 0; }
static int32_t XPCALL outer(int32_t, void*, int32_t, int32_t) {
  DLScan(0, inner, kScanAll, 0, 0);
  return 0;
}

extern "C" int32_t XPCALL breakHandler() {
  DLScan(0, outer, kScanAll, 0, 0);
  return CmdEnd();
}
