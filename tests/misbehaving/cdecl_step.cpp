// A stdcall slip: its step is compiled caller-cleans and leaves its arguments on the stack.
#include "tests/misbehaving/module.h"

static int32_t answer;
[[gnu::cdecl]] static int32_t cdeclStep(int32_t, int32_t, int32_t) { return CmdEnd(); }
static const ReqDesc request =
    MODULE_INT_REQUEST(&answer, reinterpret_cast<StepProc>(reinterpret_cast<void*>(&cdeclStep)));

extern "C" int32_t XPCALL breakHandler() { return ReqData(&request); }
