// Overwrites selfModule during a run (with the address of its own block).
#include "tests/misbehaving/module.h"

extern "C" int32_t XPCALL breakHandler() {
  moduleBlock.selfModule = &moduleBlock;
  return CmdEnd();
}
