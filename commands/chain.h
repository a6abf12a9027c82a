// Pieces that every command family's request chains share.
#pragma once

#include <stdint.h>

#include "hostapi/host_ops.h"

// A middle step: the end of the run on a cancel, else the next request.
// Either call is the step's last, and its result is the step's.
inline int32_t askNext(int32_t cancel, const ReqDesc* request) {
  return cancel != 0 ? CmdEnd() : ReqData(request);
}

// A text destination. The host is not told how long it is, so it may fill it
// to the last byte with no NUL. The byte after it stays 0 and is never
// offered to the host, so every text the plug-in hands on ends within its
// buffer.
template <unsigned N>
struct GuardedText {
  char text[N];
  char end;
};
static_assert(sizeof(GuardedText<128>) == 129, "text and its guard byte");
