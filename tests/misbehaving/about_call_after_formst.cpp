// The about entry asks for the header after its FormSt.
#include "tests/misbehaving/module.h"

extern "C" int32_t XPCALL aboutEntry() {
  int32_t r = FormSt(&moduleAbout, FORMST_SHOW);
  GetHeaderAdr();
  return r;
}
