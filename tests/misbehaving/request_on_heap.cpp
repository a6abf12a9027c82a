// Keeps every host rule with a request in heap memory: made at the first
// run, it lives as long as the module and never changes while the host
// holds it. Not this host's convention (requests in the module's image),
// which the validator notes; no break.
#include <stdlib.h>
#include <string.h>

#include "tests/misbehaving/module.h"

static int32_t answer;
static const ReqDesc pattern = MODULE_INT_REQUEST(&answer, moduleEndStep);
static ReqDesc* request;

extern "C" int32_t XPCALL breakHandler() {
  if (request == nullptr) {
    request = static_cast<ReqDesc*>(malloc(sizeof(ReqDesc)));
    memcpy(request, &pattern, sizeof(ReqDesc));
  }
  return ReqData(request);
}

extern "C" ORVEL_ENTRY_EXPORT int32_t XPCALL OrvelEntry(void* instance, uint32_t reason, void*) {
  if (reason == 1) {
    moduleBlock.selfModule = instance;
    XPRegCmd(&moduleBlock);
  } else if (reason == 0) {
    XPUnregCmd(&moduleBlock);
    free(request);
  }
  return 1;
}
