// A request in stack memory: gone by the time the host answers it.
#include "tests/misbehaving/module.h"

static int32_t answer;

extern "C" int32_t XPCALL breakHandler() {
  ReqDesc request = MODULE_INT_REQUEST(&answer, moduleEndStep);
  return ReqData(&request);
}
