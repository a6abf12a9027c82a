// Takes the layer table's first record for granted: with no layer in the
// table it writes through a null address.
#include "tests/misbehaving/module.h"

extern "C" int32_t XPCALL breakHandler() {
  const volatile unsigned char* block = static_cast<const unsigned char*>(GetIBlk(3));
  // The first record's length, at offset 16: 0 marks the table's end.
  if (block[16] == 0 && block[17] == 0 && block[18] == 0 && block[19] == 0)
    *static_cast<volatile int*>(nullptr) = 1;
  return CmdEnd();
}
