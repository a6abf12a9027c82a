// Changes its request once it has been answered: requests are fixed data.
#include "tests/misbehaving/module.h"

static int32_t answer;
static int32_t XPCALL change(int32_t, int32_t, int32_t);
static ReqDesc request = MODULE_INT_REQUEST(&answer, change);

static int32_t XPCALL change(int32_t, int32_t, int32_t) {
  request.mode = request.mode == MODE_TYPED ? MODE_DIALOG : MODE_TYPED;
  return CmdEnd();
}

extern "C" int32_t XPCALL breakHandler() { return ReqData(&request); }
