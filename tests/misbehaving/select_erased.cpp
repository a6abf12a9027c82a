// Erases the first entity in an undo step, then selects it.
#include "tests/misbehaving/module.h"

static void* erased;
static int32_t XPCALL scan(int32_t, void* entity, int32_t, int32_t) {
  if (erased == nullptr) {
    erased = entity;
    DLErase(entity);
  }
  return 0;
}

extern "C" int32_t XPCALL breakHandler() {
  erased = nullptr;
  MarkUndo();
  DLScan(0, scan, kScanAll, 0, 0);
  if (erased != nullptr) DLSelect(erased);
  return CmdEnd();
}
