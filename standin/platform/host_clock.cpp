// The clock the plug-in's GetSystemTime reads: the current host's, in every
// build. Natively the stand-in's own GetSystemTime (posix_platform.cpp)
// answers with it; under Windows the loader points orvel.dll's import of
// GetSystemTime here (see loader_win32.cpp).
#include "host/win_api.h"
#include "standin/operations/host_impl.h"
#include "standin/platform/host_module.h"

namespace standin {

void XPCALL hostSystemTime(SystemTime* now) {
  Host* host = Host::current();
  if (host != nullptr) {
    host->impl().systemTime(now);
  } else {
    *now = SystemTime{};
  }
}

}  // namespace standin
