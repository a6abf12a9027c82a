// Changes the clone as it should, then the original that the undo step keeps as well.
#include "tests/misbehaving/module.h"

static int32_t XPCALL scan(int32_t, void* entity, int32_t, int32_t) {
  EUndraw(entity);
  void* clone = DLClone(entity);
  if (clone == nullptr) return 0;
  static_cast<unsigned char*>(clone)[18] ^= 1;
  EDraw(clone);
  static_cast<unsigned char*>(entity)[18] ^= 1;
  return 0;
}

extern "C" int32_t XPCALL breakHandler() {
  MarkUndo();
  DLScan(0, scan, kScanAll, 0, 0);
  return CmdEnd();
}
