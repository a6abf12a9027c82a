// Clones the first entity in an undo step, then selects the record the clone replaced.
#include "tests/misbehaving/module.h"

static void* original;
static int32_t XPCALL scan(int32_t, void* entity, int32_t, int32_t) {
  if (original == nullptr) {
    original = entity;
    EUndraw(entity);
    void* clone = DLClone(entity);
    if (clone != nullptr) EDraw(clone);
  }
  return 0;
}

extern "C" int32_t XPCALL breakHandler() {
  original = nullptr;
  MarkUndo();
  DLScan(0, scan, kScanAll, 0, 0);
  if (original != nullptr) DLSelect(original);
  return CmdEnd();
}
