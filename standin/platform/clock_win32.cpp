// The clock that orvel.dll's GetSystemTime import is pointed at under
// Windows (see loader_win32.cpp): the current host's, as natively.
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
