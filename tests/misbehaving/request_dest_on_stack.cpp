// A text request in the module's data whose destination lies on the stack:
// gone by the time the host stores the answer there, where the host's own
// calls are by then.
#include "tests/misbehaving/module.h"

static ReqDesc request =
    XP_REQUEST(REQ_TEXT, REQF_LAYER_NAME, nullptr, &moduleIntPrompt, MODE_TYPED, moduleEndStep);

extern "C" int32_t XPCALL breakHandler() {
  volatile char name[256] = {0};  // room for the longest layer name
  request.dest = const_cast<char*>(name);
  return ReqData(&request);
}
