// Takes an entity for granted: in a drawing without entities it writes
// through a null address.
#include "tests/misbehaving/module.h"

static int32_t seen;

static int32_t XPCALL count(int32_t, void*, int32_t, int32_t) {
  ++seen;
  return 0;
}

extern "C" int32_t XPCALL breakHandler() {
  seen = 0;
  DLScan(0, count, kScanAll, 0, 0);
  if (seen == 0) *static_cast<volatile int*>(nullptr) = 1;
  return CmdEnd();
}
