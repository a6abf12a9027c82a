// Writes the drawing header's curColor in place inside an undo step, and
// shows it: undo restores records, not the header, and the drawing is not
// what it was.
#include "tests/misbehaving/module.h"

extern "C" int32_t XPCALL breakHandler() {
  MarkUndo();
  static_cast<unsigned char*>(GetHeaderAdr())[0x12] ^= 1;
  UpdScreenTools();
  return CmdEnd();
}
