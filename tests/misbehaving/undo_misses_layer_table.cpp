// Renumbers the first layer in place inside an undo step: undo restores
// records, not the layer table, and the drawing is not what it was.
#include "tests/misbehaving/module.h"

extern "C" int32_t XPCALL breakHandler() {
  MarkUndo();
  static_cast<unsigned char*>(GetIBlk(3))[0x10 + 4] ^= 1;
  return CmdEnd();
}
