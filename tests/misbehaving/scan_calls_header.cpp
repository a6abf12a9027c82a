// A scan procedure that asks for the header.
#include "tests/misbehaving/module.h"

static int32_t XPCALL scan(int32_t, void*, int32_t, int32_t) {
  GetHeaderAdr();
  return 0;
}

extern "C" int32_t XPCALL breakHandler() {
  DLScan(0, scan, kScanAll, 0, 0);
  return CmdEnd();
}
