// Calling a procedure of the plug-in as the host calls it: stdcall, the
// arguments pushed right to left, the callee taking them off the stack. A
// procedure compiled for another convention (cdecl takes nothing off) would
// leave the host's stack pointer wrong; this call measures what the callee
// took and puts the stack pointer back, so that the slip is reported, not
// suffered.
#pragma once

#include <cstdint>

namespace standin {

struct StdcallOutcome {
  int32_t result;
  uint32_t bytesPopped;  // 4 per argument when the callee keeps to stdcall
};

StdcallOutcome callStdcall(const void* proc, const uint32_t* args, uint32_t count);

}  // namespace standin
