// Changes every entity's fill style without EUndraw and EDraw.
#include "tests/misbehaving/module.h"

static int32_t XPCALL scan(int32_t, void* entity, int32_t, int32_t) {
  static_cast<unsigned char*>(entity)[18] ^= 1;
  return 0;
}

extern "C" int32_t XPCALL breakHandler() {
  DLScan(0, scan, kScanAll, 0, 0);
  return CmdEnd();
}
