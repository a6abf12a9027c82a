// What the host's platform gives a module besides the host operations: the
// system time record and the names of the four system calls a module of
// this host makes (traced by the stand-in like host operations). The name a
// module looks SetPickA up by is in host_operations.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace standin::xp {

// The system's time record: eight 16-bit fields, in this order.
struct SystemTime {
  uint16_t year;
  uint16_t month;      // 1 to 12
  uint16_t dayOfWeek;  // 0 is Sunday
  uint16_t day;        // 1 to 31
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
  uint16_t milliseconds;
};
static_assert(sizeof(SystemTime) == 16, "SystemTime is 16 bytes");
static_assert(offsetof(SystemTime, year) == 0 && offsetof(SystemTime, month) == 2 &&
                  offsetof(SystemTime, dayOfWeek) == 4 && offsetof(SystemTime, day) == 6 &&
                  offsetof(SystemTime, hour) == 8 && offsetof(SystemTime, minute) == 10 &&
                  offsetof(SystemTime, second) == 12 && offsetof(SystemTime, milliseconds) == 14,
              "SystemTime field order");

// The system calls, under the names the trace gives them.
constexpr const char* kGetProcAddress = "GetProcAddress";
constexpr const char* kGetSystemTime = "GetSystemTime";
constexpr const char* kLstrcmpA = "lstrcmpA";
constexpr const char* kWsprintfA = "wsprintfA";

}  // namespace standin::xp
