// The about entry shows nothing.
#include "tests/misbehaving/module.h"

extern "C" int32_t XPCALL aboutEntry() { return 1; }
