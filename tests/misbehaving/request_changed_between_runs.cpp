// Changes its request between runs, never while the host holds it: each run
// asks into another destination. Requests are fixed data, the same in
// every run.
#include "tests/misbehaving/module.h"

static int32_t answers[2];
static int32_t runs;
static ReqDesc request = MODULE_INT_REQUEST(&answers[0], moduleEndStep);

extern "C" int32_t XPCALL breakHandler() {
  request.dest = &answers[runs++ % 2];
  return ReqData(&request);
}
