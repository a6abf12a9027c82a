// What the stand-in host's model and its platform parts hand each other.
#pragma once

#include "host/abi.h"

// Declared in host/win_api.h, which Windows sources of the stand-in cannot
// include beside <windows.h> (both declare the same system calls).
struct SystemTime;

namespace standin {

// The module handle the host writes into the registration block's
// hostModule (at XPRegCmd, and again whenever HostOptions::hasSetPickA
// changes while the plug-in is registered): the module in which the plug-in
// looks up the optional SetPickA. The host's own module when it has
// SetPickA; otherwise a module that lacks it. Each platform supplies its own
// (host_module_win32.cpp under Windows).
void* hostModuleHandle(bool hasSetPickA);

// The time the current host answers GetSystemTime with (the clock set by
// setClockUtc or setClockLocal, else the real one), in every build
// (host_clock.cpp). Under Windows the loader points orvel.dll's import of
// GetSystemTime here, since the plug-in calls the system directly.
void XPCALL hostSystemTime(SystemTime* now);

}  // namespace standin
