// The clock the plug-in's GetSystemTime reads: the current host's, traced
// like a host operation, in every build. Natively the stand-in's own
// GetSystemTime (platform/posix.cpp) answers with it; under Windows the
// loader points orvel.dll's import of GetSystemTime here (see
// platform/win32.cpp).
#include "standin/operations/host_core.h"
#include "standin/operations/platform_port.h"

namespace standin {

void DFX_STDCALL hostSystemTime(xp::SystemTime* now) {
  HostCore* host = HostCore::current();
  if (host == nullptr) {
    *now = xp::SystemTime{};
    return;
  }
  HostCall call(*host, xp::kGetSystemTime, {word(now)}, HostCall::System{});
  host->systemTime(now);
}

}  // namespace standin
