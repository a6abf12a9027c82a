// Crashes the host's process: BREAK's step writes through a null pointer.
#include "tests/misbehaving/module.h"

static int32_t answer;
static int32_t XPCALL crashingStep(int32_t, int32_t, int32_t) {
  *static_cast<volatile int32_t*>(nullptr) = answer;
  return CmdEnd();
}
static const ReqDesc request = MODULE_INT_REQUEST(&answer, crashingStep);

extern "C" int32_t XPCALL breakHandler() { return ReqData(&request); }
