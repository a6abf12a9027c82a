// Hands ReqData no request.
#include "tests/misbehaving/module.h"

extern "C" int32_t XPCALL breakHandler() { return ReqData(nullptr); }
