// A cancel answered by asking again; a second cancel is then taken for an
// answer: the step goes on to the command's action.
#include "tests/misbehaving/module.h"

static int32_t answer;
static int cancels;
static int32_t XPCALL nextStep(int32_t cancel, int32_t, int32_t);
static const ReqDesc request = MODULE_INT_REQUEST(&answer, nextStep);

static int32_t XPCALL nextStep(int32_t cancel, int32_t, int32_t) {
  if (cancel != 0 && ++cancels == 1) return ReqData(&request);
  return CmdEnd();
}

extern "C" int32_t XPCALL breakHandler() {
  cancels = 0;
  return ReqData(&request);
}
