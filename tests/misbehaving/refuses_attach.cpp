// Built with MODULE_REFUSES_ATTACH: the frame's entry point registers at
// process attach, then returns 0 (Windows; natively attach_returns_zero).
#include "tests/misbehaving/module.h"
