// Changes the header's current layer and never calls UpdScreenTools.
#include "tests/misbehaving/module.h"

extern "C" int32_t XPCALL breakHandler() {
  unsigned char* header = static_cast<unsigned char*>(GetHeaderAdr());
  header[0x14] ^= 1;
  return CmdEnd();
}
