// The host operations as a module calls them, under the host's names, made
// from the one list in standin/interface/host_operations.h. Each forwards to
// the current host; with none (a module loaded outside any host) they do
// nothing and return 0.
#include "standin/interface/host_operations.h"
#include "standin/operations/host_core.h"

using standin::HostCore;

namespace {
template <typename F>
auto withHost(F f) -> decltype(f(std::declval<HostCore&>())) {
  HostCore* h = HostCore::current();
  if (h == nullptr) return {};
  return f(*h);
}
}  // namespace

#define DFX_DEFINE_OPERATION(ret, conv, name, exportName, method, params, args) \
  ret conv name params {                                                        \
    return withHost([&](HostCore& h) { return h.method args; });              \
  }

extern "C" {
DFX_HOST_OPERATIONS(DFX_DECLARE_OPERATION)
DFX_HOST_OPERATIONS(DFX_DEFINE_OPERATION)
}
