// A scan procedure that, in a selection scan, erases the entity it was handed before.
#include "tests/misbehaving/module.h"

static void* previous;
static int32_t XPCALL scan(int32_t, void* entity, int32_t, int32_t) {
  if (previous != nullptr) DLErase(previous);
  previous = entity;
  return 0;
}

extern "C" int32_t XPCALL breakHandler() {
  previous = nullptr;
  DLScan(0, scan, kScanSelection, 0, 0);
  return CmdEnd();
}
