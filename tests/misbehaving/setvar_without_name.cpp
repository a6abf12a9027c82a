// Sets a macro variable without a name.
#include "tests/misbehaving/module.h"

extern "C" int32_t XPCALL breakHandler() {
  SetVar(nullptr, "1");
  return CmdEnd();
}
