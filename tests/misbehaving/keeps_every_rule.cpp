// Keeps every host rule: BREAK asks for a number and ends. Built as it is
// and with one thing added, for diff's tests (tests/diff): with
// MODULE_EXTRA_CALL its step also calls GetHeaderAdr, with
// MODULE_EXTRA_VARIABLE it also sets the variable ANSWER, and on the frame
// with MODULE_WITH_AFTER it has a second command.
#include "tests/misbehaving/module.h"

static int32_t answer;

static int32_t XPCALL endStep(int32_t cancel, int32_t, int32_t) {
#if defined(MODULE_EXTRA_CALL)
  GetHeaderAdr();
#endif
#if defined(MODULE_EXTRA_VARIABLE)
  if (cancel == 0) SetVar("ANSWER", "given");
#endif
  (void)cancel;
  return CmdEnd();
}
static const ReqDesc request = MODULE_INT_REQUEST(&answer, endStep);

extern "C" int32_t XPCALL breakHandler() { return ReqData(&request); }
