// A selection request that names a destination.
#include "tests/misbehaving/module.h"

static int32_t answer;
static const PromptList prompt = {""};
static const ReqDesc request =
    XP_REQUEST(REQ_SELECTION, REQF_NONE, &answer, &prompt, MODE_PICK, moduleEndStep);

extern "C" int32_t XPCALL breakHandler() { return ReqData(&request); }
