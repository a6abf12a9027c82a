// A stdcall slip the other way: its step takes four words off the stack
// where the host passes three.
#include "tests/misbehaving/module.h"

static int32_t answer;
static int32_t XPCALL fourWordStep(int32_t, int32_t, int32_t, int32_t) { return CmdEnd(); }
static const ReqDesc request =
    MODULE_INT_REQUEST(&answer, reinterpret_cast<StepProc>(reinterpret_cast<void*>(&fourWordStep)));

extern "C" int32_t XPCALL breakHandler() { return ReqData(&request); }
