// Refreshes the tools, then changes the header's current colour.
#include "tests/misbehaving/module.h"

extern "C" int32_t XPCALL breakHandler() {
  unsigned char* header = static_cast<unsigned char*>(GetHeaderAdr());
  UpdScreenTools();
  header[0x12] ^= 1;
  return CmdEnd();
}
