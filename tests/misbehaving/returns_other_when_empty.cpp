// Returns another value than CmdEnd's result, but only in a drawing
// without entities.
#include "tests/misbehaving/module.h"

static int32_t seen;

static int32_t XPCALL count(int32_t, void*, int32_t, int32_t) {
  ++seen;
  return 0;
}

extern "C" int32_t XPCALL breakHandler() {
  seen = 0;
  DLScan(0, count, kScanAll, 0, 0);
  int32_t result = CmdEnd();
  return seen == 0 ? result + 1 : result;
}
