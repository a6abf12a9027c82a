// Every step asks again: the run never ends.
#include "tests/misbehaving/module.h"

static int32_t answer;
static int32_t XPCALL askAgain(int32_t, int32_t, int32_t);
static const ReqDesc request = MODULE_INT_REQUEST(&answer, askAgain);
static int32_t XPCALL askAgain(int32_t, int32_t, int32_t) { return ReqData(&request); }

extern "C" int32_t XPCALL breakHandler() { return ReqData(&request); }
