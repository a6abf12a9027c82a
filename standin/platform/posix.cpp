// The platform seam (operations/platform_port.h) natively: the four
// operating-system calls of the plug-in, for hosts that are not Windows
// programs, and the host's module handle. GetProcAddress knows one
// module, the host's, and in it one name, SetPickA's; a host played without
// SetPickA hands out another module handle, in which nothing is found.
// Each call is traced in the current host like a host operation.
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "standin/interface/host_operations.h"
#include "standin/operations/host_core.h"
#include "standin/operations/platform_port.h"

extern "C" {
DFX_HOST_OPERATIONS(DFX_DECLARE_OPERATION)
}

namespace standin {

namespace {
// Fixed, non-null, distinct: the addresses of two statics stand for modules.
const char kHostModule = 'H';
const char kOlderHostModule = 'O';
}  // namespace

void* hostModuleHandle(bool hasSetPickA) {
  return const_cast<char*>(hasSetPickA ? &kHostModule : &kOlderHostModule);
}

uint8_t* mapPages(size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return static_cast<uint8_t*>(p);
}

void unmapPages(uint8_t* pages, size_t bytes) { munmap(pages, bytes); }

void lockPages(uint8_t* pages, size_t bytes) {
  // The range stays mapped, unreadable, so that nothing else is mapped
  // there meanwhile (a worker's life holds a few megabytes of them).
  mprotect(pages, bytes, PROT_NONE);
}

bool canWatchRecordWrites() { return true; }

void readOnlyPages(uint8_t* pages, size_t bytes) { mprotect(pages, bytes, PROT_READ); }

void writablePages(uint8_t* pages, size_t bytes) {
  mprotect(pages, bytes, PROT_READ | PROT_WRITE);
}

namespace {

struct sigaction beforeRecordWrites {};

// A write to a watched record page goes on once noted; any other fault to
// the handler there was before, or to the system's action for it.
void onRecordWrite(int sig, siginfo_t* info, void* context) {
  if (takeRecordWrite(info->si_addr)) return;
  const struct sigaction& before = beforeRecordWrites;
  if ((before.sa_flags & SA_SIGINFO) != 0 && before.sa_sigaction != nullptr) {
    before.sa_sigaction(sig, info, context);
  } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    before.sa_handler(sig);
  } else {
    // The faulting instruction runs again and meets the system's action.
    sigaction(SIGSEGV, &before, nullptr);
  }
}

}  // namespace

void catchRecordWrites() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction sa {};
  sa.sa_sigaction = onRecordWrite;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGSEGV, &sa, &beforeRecordWrites);
}

void unlockPages(uint8_t* pages, size_t bytes) {
  // The pages were never given back: they hold what they last held.
  if (mprotect(pages, bytes, PROT_READ | PROT_WRITE) != 0) throw std::bad_alloc();
}

const bool kPagesPiecewise = true;

bool onThreadStack(const void* address) {
  // The thread's stack as the system set it up, found once per thread.
  thread_local uintptr_t low = 0, high = 0;
  if (high == 0) {
    pthread_attr_t attr;
    void* base = nullptr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      if (pthread_attr_getstack(&attr, &base, &size) == 0) {
        low = reinterpret_cast<uintptr_t>(base);
        high = low + size;
      }
      pthread_attr_destroy(&attr);
    }
  }
  uintptr_t a = reinterpret_cast<uintptr_t>(address);
  return a >= low && a < high;
}

ImageSpan moduleImageAt(const void* address) {
  // The loaded object whose mapping holds the address, as dladdr finds it
  // (dli_fbase is the mapping's start) but without a lock or a search of
  // its symbols. The loader keeps these ranges as objects are loaded and
  // unloaded: a module loaded again elsewhere is found where it is now.
  dl_find_object found;
  if (address == nullptr || _dl_find_object(const_cast<void*>(address), &found) != 0) return {};
  return {reinterpret_cast<uintptr_t>(found.dlfo_map_start),
          reinterpret_cast<uintptr_t>(found.dlfo_map_end)};
}

}  // namespace standin

extern "C" {

void* DFX_STDCALL GetProcAddress(void* module, const char* name) {
  standin::SystemCall call(standin::xp::kGetProcAddress,
                           {standin::word(module), standin::word(name)});
  standin::HostCore* host = standin::HostCore::current();
  // A name below 0x10000 is an ordinal: the host exports none.
  if (host == nullptr || reinterpret_cast<uintptr_t>(name) < 0x10000)
    return call.ret<void*>(nullptr);
  if (module == standin::hostModuleHandle(true) && host->options.hasSetPickA &&
      std::strcmp(name, standin::xp::kSetPickAExportName) == 0)
    return call.ret(reinterpret_cast<void*>(&SetPickA));
  return call.ret<void*>(nullptr);
}

int DFX_STDCALL lstrcmpA(const char* a, const char* b) {
  standin::SystemCall call(standin::xp::kLstrcmpA, {standin::word(a), standin::word(b)});
  int r = std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "");
  return call.ret(r < 0 ? -1 : r > 0 ? 1 : 0);
}

void DFX_STDCALL GetSystemTime(standin::xp::SystemTime* now) { standin::hostSystemTime(now); }

// The Windows formatter: %d %i %u %x %X %c %s %%, with the flags '-', '0'
// and '#', a width, a precision, and the size prefixes h and l (every
// argument is 32 bits wide). At most 1024 bytes with the NUL, as Windows.
int DFX_CDECL wsprintfA(char* out, const char* format, ...) {
  standin::SystemCall call(standin::xp::kWsprintfA, {standin::word(out), standin::word(format)});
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
  return call.ret(static_cast<int>(text.size()));
}

}  // extern "C"
