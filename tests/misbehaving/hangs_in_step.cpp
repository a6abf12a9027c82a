// Never returns: BREAK's step loops for ever.
#include "tests/misbehaving/module.h"

static int32_t answer;
// Volatile makes each pass a side effect; without it the compiler could assume the loop ends and
// drop it.
static volatile uint32_t turns;
static int32_t XPCALL endlessStep(int32_t, int32_t, int32_t) {
  for (;;) turns = turns + 1;
  return CmdEnd();
}
static const ReqDesc request = MODULE_INT_REQUEST(&answer, endlessStep);

extern "C" int32_t XPCALL breakHandler() { return ReqData(&request); }
