// Hands the layer block back as block 4.
#include "tests/misbehaving/module.h"

extern "C" int32_t XPCALL breakHandler() {
  void* block = GetIBlk(IBLK_LAYERS);
  IBlkSVC(IBLK_LAYERS, 4, block);
  return CmdEnd();
}
