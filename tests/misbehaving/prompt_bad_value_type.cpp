// A prompt whose value is described as of type 4, not a 32-bit float.
#include "tests/misbehaving/module.h"

static int32_t answer;
static const PromptList1 prompt = {{"Number [!01]: "}, {&answer, FMT_VALUE, 0, 4, DECIMALS_NONE}};
static const ReqDesc request =
    XP_REQUEST(REQ_INTEGER, REQF_NONE, &answer, &prompt.head, MODE_TYPED, moduleEndStep);

extern "C" int32_t XPCALL breakHandler() { return ReqData(&request); }
