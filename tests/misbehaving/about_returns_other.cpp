// The about entry returns 0, not FormSt's result.
#include "tests/misbehaving/module.h"

extern "C" int32_t XPCALL aboutEntry() {
  FormSt(&moduleAbout, FORMST_SHOW);
  return 0;
}
