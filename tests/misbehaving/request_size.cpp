// A request that gives its size as 48.
#include "tests/misbehaving/module.h"

static int32_t answer;
static const ReqDesc request = {
    48, REQ_INTEGER, REQF_NONE, REQ_TAG, &answer, &moduleIntPrompt, MODE_TYPED, moduleEndStep, {0}};

extern "C" int32_t XPCALL breakHandler() { return ReqData(&request); }
