// Loading the limits module (bench/limits). Apart from the cases, which
// include the stand-in host, because <windows.h> and the host's own
// declarations of the system calls cannot meet in one file.
#pragma once

#include "limits/limits.h"

namespace bench {

// The limits module beside the program (orvel_limits.dll or
// orvel_limits.so), or natively the path in ORVEL_LIMITS when that is set. Throws
// std::runtime_error when it cannot be loaded.
const Limits* loadLimitsModule();

}  // namespace bench
