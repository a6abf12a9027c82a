// Keeps the clone it made; once that run is undone, the next run selects it.
#include "tests/misbehaving/module.h"

static void* clone;
static int32_t XPCALL scan(int32_t, void* entity, int32_t, int32_t) {
  if (clone == nullptr) {
    EUndraw(entity);
    clone = DLClone(entity);
    if (clone != nullptr) EDraw(clone);
  }
  return 0;
}

extern "C" int32_t XPCALL breakHandler() {
  if (clone != nullptr) {
    DLSelect(clone);
  } else {
    MarkUndo();
    DLScan(0, scan, kScanAll, 0, 0);
  }
  return CmdEnd();
}
