// Opens an undo step, then writes every entity's fill style in place, which
// the step does not keep: undo cannot restore it.
#include "tests/misbehaving/module.h"

static int32_t XPCALL scan(int32_t, void* entity, int32_t, int32_t) {
  EUndraw(entity);
  static_cast<unsigned char*>(entity)[18] ^= 1;
  EDraw(entity);
  return 0;
}

extern "C" int32_t XPCALL breakHandler() {
  MarkUndo();
  DLScan(0, scan, kScanAll, 0, 0);
  return CmdEnd();
}
