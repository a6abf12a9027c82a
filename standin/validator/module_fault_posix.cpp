// The module's faults natively: the fatal signals, caught on an alternate
// stack, named from the signal and its code, placed by the interrupted
// context's instruction pointer (and, for a page fault, whether the access
// was a read or a write).
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>

#include <cstring>

#include "standin/host/host.h"
#include "standin/validator/module_fault.h"
#include "standin/validator/module_fault_platform.h"

namespace standin::cli {

namespace {

FaultWriter faultWriter = nullptr;
thread_local uintptr_t threadStackEnd = 0;  // one past the thread's stack, once prepared

// "two_requests.so+0x000004a1", or the bare address outside every image.
void addPlace(FaultText& t, uintptr_t address) {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(address), &info) != 0 && info.dli_fname != nullptr) {
    const char* base = std::strrchr(info.dli_fname, '/');
    t.add(base != nullptr ? base + 1 : info.dli_fname);
    t.add("+");
    t.hex(static_cast<uint32_t>(address - reinterpret_cast<uintptr_t>(info.dli_fbase)));
  } else {
    t.hex(static_cast<uint32_t>(address));
  }
}

const char* signalName(int sig) {
  switch (sig) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGILL:
      return "SIGILL";
    case SIGFPE:
      return "SIGFPE";
    case SIGABRT:
      return "SIGABRT";
    case SIGTRAP:
      return "SIGTRAP";
    default:
      return "a signal";
  }
}

// What the fault was, as its writer would say it.
const char* faultName(int sig, const siginfo_t* info, bool nearStack) {
  switch (sig) {
    case SIGSEGV:
      return nearStack ? "stack overflow" : "access violation";
    case SIGBUS:
      return "bus error";
    case SIGILL:
      return "illegal instruction";
    case SIGFPE:
      return info->si_code == FPE_INTDIV   ? "divide by zero"
             : info->si_code == FPE_INTOVF ? "integer overflow"
                                           : "floating-point fault";
    case SIGABRT:
      return "abort";
    case SIGTRAP:
      return "breakpoint";
    default:
      return "fault";
  }
}

struct sigaction onFaults {};

void onFault(int sig, siginfo_t* info, void* context) {
  if (sig == SIGSEGV && standin::Host::tookRecordWrite(info->si_addr)) {
    sigaction(sig, &onFaults, nullptr);  // taken once, reset on the way in
    return;  // the host's write watch: the write goes on
  }
  uintptr_t code = 0, stack = 0;
  bool pageFault = false, writing = false;
#if defined(__i386__)
  const auto* uc = static_cast<const ucontext_t*>(context);
  code = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
  stack = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_ESP]);
  pageFault = uc->uc_mcontext.gregs[REG_TRAPNO] == 14;
  writing = (uc->uc_mcontext.gregs[REG_ERR] & 2) != 0;  // the page fault's error code: a write
#else
  (void)context;
#endif
  const auto touched = reinterpret_cast<uintptr_t>(info->si_addr);
  const bool addressed = sig == SIGSEGV || sig == SIGBUS;
  // A fault just below the stack pointer ran into the stack's guard.
  const bool nearStack = sig == SIGSEGV && stack != 0 && touched + 65536 > stack &&
                         touched < stack + 4096;
  FaultText t;
  t.add(faultName(sig, info, nearStack));
  t.add(" (");
  t.add(signalName(sig));
  t.add(", signal ");
  t.decimal(static_cast<unsigned>(sig));
  t.add(")");
  if (code != 0) {
    t.add(", code at ");
    addPlace(t, code);
    uintptr_t caller = 0;
    if (!inModule(code) && !nearStack && callerInModule(stack, threadStackEnd, &caller)) {
      t.add(", called from ");
      addPlace(t, caller);
    }
  }
  if (addressed) {
    t.add(pageFault ? (writing ? ", writing " : ", reading ") : ", touching ");
    t.hex(static_cast<uint32_t>(touched));
    if (standin::Host::formerRecordPlace(info->si_addr)) t.add(kFormerRecordHint);
  }
  if (faultWriter != nullptr) faultWriter(t);
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

// The handler's own stack, mapped on its own so that whoever takes it down
// unmaps it whole: the thread itself when its work is done, or a sanitizer's
// run time, which unmaps the alternate stack it finds at a thread's end.
static constexpr size_t kFaultStackSize = 64 * 1024;

void prepareFaultStack() {
  // A stack overflow still reports: the handler runs on this stack.
  void* mem = mmap(nullptr, kFaultStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mem != MAP_FAILED) {
    stack_t ss{};
    ss.ss_sp = mem;
    ss.ss_size = kFaultStackSize;
    if (sigaltstack(&ss, nullptr) != 0) munmap(mem, kFaultStackSize);
  }
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void* low = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &low, &size) == 0)
      threadStackEnd = reinterpret_cast<uintptr_t>(low) + size;
    pthread_attr_destroy(&attr);
  }
}

// Takes down the stack prepareFaultStack gave this thread.
static void dropFaultStack() {
  stack_t off{};
  off.ss_flags = SS_DISABLE;
  stack_t old{};
  if (sigaltstack(&off, &old) == 0 && old.ss_sp != nullptr && !(old.ss_flags & SS_DISABLE))
    munmap(old.ss_sp, old.ss_size);
}

bool runOnStack(size_t bytes, const std::function<void()>& work) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_t thread;
  const bool made =
      pthread_attr_setstacksize(&attr, bytes) == 0 &&
      pthread_create(
          &thread, &attr,
          [](void* w) -> void* {
            prepareFaultStack();
            (*static_cast<const std::function<void()>*>(w))();
            dropFaultStack();
            return nullptr;
          },
          const_cast<std::function<void()>*>(&work)) == 0;
  pthread_attr_destroy(&attr);
  if (made) pthread_join(thread, nullptr);
  return made;
}

void catchModuleFaults(FaultWriter writer) {
  faultWriter = writer;
  prepareFaultStack();
  struct sigaction& sa = onFaults;
  sa.sa_sigaction = onFault;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP}) sigaction(sig, &sa, nullptr);
}

}  // namespace standin::cli
