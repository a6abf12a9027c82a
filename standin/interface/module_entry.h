// A module's entry point, as the host's process calls it: the module's
// instance, a reason and a value the module does not read.
#pragma once

#include <cstdint>

#include "standin/interface/calls.h"

namespace standin::xp {

using EntryProc = int32_t(DFX_STDCALL*)(void* instance, uint32_t reason, void* reserved);

// Where the process is not a Windows one, the module exports its entry
// point under this name, and the loader calls it as the system would.
constexpr const char* kEntryExportName = "OrvelEntry";

// The reasons the system gives.
enum EntryReason : uint32_t {
  kProcessDetach = 0,
  kProcessAttach = 1,
  kThreadAttach = 2,
  kThreadDetach = 3,
};

}  // namespace standin::xp
