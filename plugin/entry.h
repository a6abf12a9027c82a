// The module entry point's signature, shared with the stand-in host's loader.
#pragma once

#include <stdint.h>

#include "host/abi.h"

#if defined(_WIN32)
#define ORVEL_ENTRY_EXPORT
#else
#define ORVEL_ENTRY_EXPORT __attribute__((visibility("default")))
#endif

// The name under which a non-Windows loader finds the entry point.
#define ORVEL_ENTRY_NAME "OrvelEntry"

typedef int32_t(XPCALL* OrvelEntryProc)(void* instance, uint32_t reason, void* reserved);

extern "C" ORVEL_ENTRY_EXPORT int32_t XPCALL OrvelEntry(void* instance, uint32_t reason,
                                                        void* reserved);
