// The four operating-system calls of the plug-in, for hosts that are not
// Windows programs, and the host's module handle. GetProcAddress knows one
// module, the host's, and in it one name, SetPickA's; a host played without
// SetPickA hands out another module handle, in which nothing is found.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/host_ops.h"
#include "host/win_api.h"
#include "standin/host.h"
#include "standin/platform/host_module.h"

extern "C" int32_t XPCALL SetPickA(int32_t aperture);

namespace standin {

namespace {
// Fixed, non-null, distinct: the addresses of two statics stand for modules.
const char kHostModule = 'H';
const char kOlderHostModule = 'O';
}  // namespace

void* hostModuleHandle(bool hasSetPickA) {
  return const_cast<char*>(hasSetPickA ? &kHostModule : &kOlderHostModule);
}

}  // namespace standin

extern "C" {

void* XPCALL GetProcAddress(void* module, const char* name) {
  standin::Host* host = standin::Host::current();
  // A name below 0x10000 is an ordinal: the host exports none.
  if (host == nullptr || reinterpret_cast<uintptr_t>(name) < 0x10000) return nullptr;
  if (module == standin::hostModuleHandle(true) && host->options.hasSetPickA &&
      std::strcmp(name, SETPICKA_EXPORT_NAME) == 0)
    return reinterpret_cast<void*>(&SetPickA);
  return nullptr;
}

int XPCALL lstrcmpA(const char* a, const char* b) {
  int r = std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "");
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

void XPCALL GetSystemTime(SystemTime* now) { standin::hostSystemTime(now); }

// The Windows formatter: %d %i %u %x %X %c %s %%, with the flags '-', '0'
// and '#', a width, a precision, and the size prefixes h and l (every
// argument is 32 bits wide). At most 1024 bytes with the NUL, as Windows.
int XPCDECL wsprintfA(char* out, const char* format, ...) {
  constexpr size_t kLimit = 1024;
  std::string text;
  va_list ap;
  va_start(ap, format);
  for (const char* p = format; *p != 0; ++p) {
    if (*p != '%') {
      text += *p;
      continue;
    }
    std::string conversion = "%";
    ++p;
    while (*p == '-' || *p == '0' || *p == '#') conversion += *p++;
    while (*p >= '0' && *p <= '9') conversion += *p++;
    if (*p == '.') {
      conversion += *p++;
      while (*p >= '0' && *p <= '9') conversion += *p++;
    }
    while (*p == 'h' || *p == 'l') ++p;
    char buf[1100];
    buf[0] = 0;
    switch (*p) {
      case 'd':
      case 'i':
        std::snprintf(buf, sizeof buf, (conversion + "d").c_str(), va_arg(ap, int));
        break;
      case 'u':
        std::snprintf(buf, sizeof buf, (conversion + "u").c_str(), va_arg(ap, unsigned));
        break;
      case 'x':
        std::snprintf(buf, sizeof buf, (conversion + "x").c_str(), va_arg(ap, unsigned));
        break;
      case 'X':
        std::snprintf(buf, sizeof buf, (conversion + "X").c_str(), va_arg(ap, unsigned));
        break;
      case 'c':
        std::snprintf(buf, sizeof buf, (conversion + "c").c_str(), va_arg(ap, int));
        break;
      case 's': {
        const char* s = va_arg(ap, const char*);
        std::snprintf(buf, sizeof buf, (conversion + "s").c_str(), s != nullptr ? s : "(null)");
        break;
      }
      case '%':
        std::strcpy(buf, "%");
        break;
      case 0:
        --p;
        break;  // a lone '%' at the end
      default:
        buf[0] = *p, buf[1] = 0;
        break;
    }
    text += buf;
  }
  va_end(ap);
  if (text.size() > kLimit - 1) text.resize(kLimit - 1);
  std::memcpy(out, text.c_str(), text.size() + 1);
  return static_cast<int>(text.size());
}

}  // extern "C"
