// A step that returns without ReqData or CmdEnd.
#include "tests/misbehaving/module.h"

static int32_t answer;
static int32_t XPCALL silentStep(int32_t, int32_t, int32_t) { return 0; }
static const ReqDesc request = MODULE_INT_REQUEST(&answer, silentStep);

extern "C" int32_t XPCALL breakHandler() { return ReqData(&request); }
