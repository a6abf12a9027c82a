// Scans with no scan procedure.
#include "tests/misbehaving/module.h"

extern "C" int32_t XPCALL breakHandler() {
  DLScan(0, nullptr, kScanAll, 0, 0);
  return CmdEnd();
}
