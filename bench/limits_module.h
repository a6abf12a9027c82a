// Loading the limits module (bench/limits). Apart from the cases, which
// include the stand-in host, because <windows.h> and the host's own
// declarations of the system calls cannot meet in one file.
#pragma once

#include "limits/limits.h"

namespace bench {

// Under Windows orvel_limits.dll beside the program; elsewhere ORVEL_LIMITS
// when that is set, else where this build put the module. Throws
// std::runtime_error when it cannot be loaded.
const Limits* loadLimitsModule();

}  // namespace bench
