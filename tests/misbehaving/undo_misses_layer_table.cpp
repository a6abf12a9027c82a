// Renumbers the first layer in place inside an undo step: undo restores
// records, not the layer table, and the drawing is not what it was. A
// table without layers it leaves alone (no byte past its end marker is the
// module's to touch).
#include "tests/misbehaving/module.h"

extern "C" int32_t XPCALL breakHandler() {
  MarkUndo();
  unsigned char* table = static_cast<unsigned char*>(GetIBlk(3));
  if (table[0x10] != 0 || table[0x11] != 0 || table[0x12] != 0 || table[0x13] != 0)
    table[0x10 + 4] ^= 1;
  return CmdEnd();
}
