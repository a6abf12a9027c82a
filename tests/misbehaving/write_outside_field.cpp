// A write outside the field: byte 5 of every entity, a byte of the host's.
#include "tests/misbehaving/module.h"

static int32_t XPCALL scan(int32_t, void* entity, int32_t, int32_t) {
  EUndraw(entity);
  static_cast<unsigned char*>(entity)[5] ^= 1;
  EDraw(entity);
  return 0;
}

extern "C" int32_t XPCALL breakHandler() {
  DLScan(0, scan, kScanAll, 0, 0);
  return CmdEnd();
}
