// Closes every file it did not open, then never returns: BREAK's step ends
// the process's way to its validator, where it has one, and loops for ever.
#include <unistd.h>

#include "tests/misbehaving/module.h"

static int32_t answer;
static volatile uint32_t turns;
static int32_t XPCALL endlessStep(int32_t, int32_t, int32_t) {
  for (int fd = 3; fd < 1024; ++fd) close(fd);
  for (;;) turns = turns + 1;
  return CmdEnd();
}
static const ReqDesc request = MODULE_INT_REQUEST(&answer, endlessStep);

extern "C" int32_t XPCALL breakHandler() { return ReqData(&request); }
