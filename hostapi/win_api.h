// The four operating-system calls the plug-in makes, declared by hand with
// the calling conventions of the Windows API. On Windows they come from
// KERNEL32.dll and USER32.dll, called through the import table (XPIMPORT);
// elsewhere the stand-in host supplies them.
#pragma once

#include <stdint.h>

#include "hostapi/abi.h"

// The fields of the system time record, in the operating system's order.
struct SystemTime {
  uint16_t year;
  uint16_t month;  // 1 to 12
  uint16_t dayOfWeek;
  uint16_t day;  // 1 to 31
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
  uint16_t milliseconds;
};
static_assert(sizeof(SystemTime) == 16, "SystemTime");

extern "C" {
XPIMPORT void* XPCALL GetProcAddress(void* module, const char* name);
XPIMPORT int XPCALL lstrcmpA(const char* a, const char* b);
XPIMPORT void XPCALL GetSystemTime(SystemTime* now);
XPIMPORT int XPCDECL wsprintfA(char* out, const char* format, ...);
}
