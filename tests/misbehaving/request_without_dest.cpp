// An integer request with nowhere to store the answer.
#include "tests/misbehaving/module.h"

static const ReqDesc request = MODULE_INT_REQUEST(nullptr, moduleEndStep);

extern "C" int32_t XPCALL breakHandler() { return ReqData(&request); }
