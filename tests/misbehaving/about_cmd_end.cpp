// The about entry calls CmdEnd before its FormSt.
#include "tests/misbehaving/module.h"

extern "C" int32_t XPCALL aboutEntry() {
  CmdEnd();
  return FormSt(&moduleAbout, FORMST_SHOW);
}
