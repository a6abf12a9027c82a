// Keeps every host rule, and needs a library of its own (helper_library):
// its import of helperValue comes from there, not from the host.
#include "tests/misbehaving/module.h"

extern "C" int helperValue();

static int32_t answer;
static const ReqDesc request = MODULE_INT_REQUEST(&answer, moduleEndStep);

extern "C" int32_t XPCALL breakHandler() {
  answer = helperValue();
  return ReqData(&request);
}
