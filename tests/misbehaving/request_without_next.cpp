// A request that names no next step.
#include "tests/misbehaving/module.h"

static int32_t answer;
static const ReqDesc request = MODULE_INT_REQUEST(&answer, nullptr);

extern "C" int32_t XPCALL breakHandler() { return ReqData(&request); }
