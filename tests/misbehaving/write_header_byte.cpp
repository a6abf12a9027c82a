// A write into the drawing header outside its fields: byte 0x20, the host's.
#include "tests/misbehaving/module.h"

extern "C" int32_t XPCALL breakHandler() {
  static_cast<unsigned char*>(GetHeaderAdr())[0x20] ^= 1;
  return CmdEnd();
}
