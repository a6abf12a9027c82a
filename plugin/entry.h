// The module entry point's signature, and the reasons it is called for.
#pragma once

#include <stdint.h>

#include "hostapi/abi.h"

#if defined(_WIN32)
#define ORVEL_ENTRY_EXPORT
#else
#define ORVEL_ENTRY_EXPORT __attribute__((visibility("default")))
#endif

// The name under which a non-Windows loader finds the entry point.
#define ORVEL_ENTRY_NAME "OrvelEntry"

// The reasons for which the operating system calls the entry point; all
// others (thread attach 2, thread detach 3, ...) change nothing.
enum : uint32_t { PROCESS_DETACH = 0, PROCESS_ATTACH = 1 };

typedef int32_t(XPCALL* OrvelEntryProc)(void* instance, uint32_t reason, void* reserved);

extern "C" ORVEL_ENTRY_EXPORT int32_t XPCALL OrvelEntry(void* instance, uint32_t reason,
                                                        void* reserved);
