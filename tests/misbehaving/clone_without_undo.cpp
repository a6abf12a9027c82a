// Clones an entity with no undo step open.
#include "tests/misbehaving/module.h"

static bool cloned;
static int32_t XPCALL scan(int32_t, void* entity, int32_t, int32_t) {
  if (!cloned) {
    cloned = true;
    EUndraw(entity);
    void* clone = DLClone(entity);
    if (clone != nullptr) EDraw(clone);
  }
  return 0;
}

extern "C" int32_t XPCALL breakHandler() {
  cloned = false;
  DLScan(0, scan, kScanAll, 0, 0);
  return CmdEnd();
}
