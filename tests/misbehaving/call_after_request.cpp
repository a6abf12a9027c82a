// Asks for the header after its ReqData.
#include "tests/misbehaving/module.h"

static int32_t answer;
static const ReqDesc request = MODULE_INT_REQUEST(&answer, moduleEndStep);

extern "C" int32_t XPCALL breakHandler() {
  int32_t r = ReqData(&request);
  GetHeaderAdr();
  return r;
}
