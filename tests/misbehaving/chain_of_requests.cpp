// Keeps every host rule with a chain of 20 requests in one run: each step
// asks again until the twentieth answer, and a cancel ends the run.
#include "tests/misbehaving/module.h"

static int32_t answer;
static int asked;
static int32_t XPCALL nextStep(int32_t cancel, int32_t, int32_t);
static const ReqDesc request = MODULE_INT_REQUEST(&answer, nextStep);

static int32_t XPCALL nextStep(int32_t cancel, int32_t, int32_t) {
  if (cancel != 0 || ++asked == 20) return CmdEnd();
  return ReqData(&request);
}

extern "C" int32_t XPCALL breakHandler() {
  asked = 0;
  return ReqData(&request);
}
