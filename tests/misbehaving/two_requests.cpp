// A handler with two ReqData.
#include "tests/misbehaving/module.h"

static int32_t answer;
static const ReqDesc request = MODULE_INT_REQUEST(&answer, moduleEndStep);

extern "C" int32_t XPCALL breakHandler() {
  ReqData(&request);
  return ReqData(&request);
}
