// Changes its request after handing it over, and puts it back once answered.
#include "tests/misbehaving/module.h"

static int32_t answer;
static int32_t XPCALL restore(int32_t, int32_t, int32_t);
static ReqDesc request = MODULE_INT_REQUEST(&answer, restore);

static int32_t XPCALL restore(int32_t, int32_t, int32_t) {
  request.mode = MODE_TYPED;
  return CmdEnd();
}

extern "C" int32_t XPCALL breakHandler() {
  request.mode = MODE_TYPED;
  int32_t r = ReqData(&request);
  request.mode = MODE_DIALOG;
  return r;
}
