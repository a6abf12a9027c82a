// A request of the right size whose tag is 3, not 2.
#include "tests/misbehaving/module.h"

static int32_t answer;
static const ReqDesc request = {REQ_SIZE,         REQ_INTEGER, REQF_NONE,     3,  &answer,
                                &moduleIntPrompt, MODE_TYPED,  moduleEndStep, {0}};

extern "C" int32_t XPCALL breakHandler() { return ReqData(&request); }
