// Keeps the first entity's record address from a scan and reads its colour
// in the next run, where the record has moved.
#include "tests/misbehaving/module.h"

static const volatile unsigned char* kept;

static int32_t XPCALL keepFirst(int32_t, void* entity, int32_t, int32_t) {
  if (kept == nullptr) kept = static_cast<const unsigned char*>(entity);
  return 0;
}

static volatile unsigned char colour;

extern "C" int32_t XPCALL breakHandler() {
  if (kept != nullptr) colour = kept[7];
  DLScan(0, keepFirst, kScanAll, 0, 0);
  return CmdEnd();
}
