// The about entry formats its text into a buffer before showing it.
#include "tests/misbehaving/module.h"

extern "C" int32_t XPCALL aboutEntry() {
  char text[64];
  FormSt(&moduleAbout, text);
  return FormSt(&moduleAbout, FORMST_SHOW);
}
