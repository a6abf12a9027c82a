// Keeps the first entity's record address from a scan and hands it to
// EUndraw and EDraw in the next run, where the record has moved.
#include "tests/misbehaving/module.h"

static void* kept;

static int32_t XPCALL keepFirst(int32_t, void* entity, int32_t, int32_t) {
  if (kept == nullptr) kept = entity;
  return 0;
}

extern "C" int32_t XPCALL breakHandler() {
  if (kept != nullptr) {
    EUndraw(kept);
    EDraw(kept);
  }
  DLScan(0, keepFirst, kScanAll, 0, 0);
  return CmdEnd();
}
