// Asks for the header after its CmdEnd.
#include "tests/misbehaving/module.h"

extern "C" int32_t XPCALL breakHandler() {
  int32_t r = CmdEnd();
  GetHeaderAdr();
  return r;
}
