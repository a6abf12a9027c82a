// The validator's workers natively: a fork per part. The child runs the
// part and writes its events to a pipe; a fault handler writes the fault
// (the signal, the code address as an offset in the image that holds it)
// before the signal takes the process down.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <iostream>

#include "standin/validator/check_isolation.h"

namespace standin::cli {

namespace {

int workerChannel = -1;  // the child's write end: the fault handler's only way out

bool writeAll(intptr_t channel, const char* data, size_t n) {
  int fd = static_cast<int>(channel);
  while (n > 0) {
    ssize_t w = write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// The fault handler may not allocate: the text is put together in place.
struct FixedText {
  char text[512];
  size_t n = 0;
  void add(const char* s) {
    while (*s != 0 && n < sizeof text) text[n++] = *s++;
  }
  void hex(uintptr_t v) {
    add("0x");
    char digits[2 * sizeof v];
    for (size_t i = 0; i < sizeof digits; ++i)
      digits[sizeof digits - 1 - i] = "0123456789abcdef"[(v >> (4 * i)) & 0xf];
    for (char d : digits)
      if (n < sizeof text) text[n++] = d;
  }
  void decimal(unsigned v) {
    char digits[12];
    size_t k = 0;
    do digits[k++] = static_cast<char>('0' + v % 10);
    while ((v /= 10) != 0);
    while (k > 0 && n < sizeof text) text[n++] = digits[--k];
  }
};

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
    case SIGKILL:
      return "SIGKILL";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "a signal";
  }
}

// "at two_requests.so+0x4a1", or the bare address outside every image.
void addPlace(FixedText& t, uintptr_t address) {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(address), &info) != 0 && info.dli_fname != nullptr) {
    const char* base = std::strrchr(info.dli_fname, '/');
    t.add(base != nullptr ? base + 1 : info.dli_fname);
    t.add("+");
    t.hex(address - reinterpret_cast<uintptr_t>(info.dli_fbase));
  } else {
    t.hex(address);
  }
}

void onFault(int sig, siginfo_t* info, void* context) {
  FixedText t;
  t.add(signalName(sig));
  t.add(" (signal ");
  t.decimal(static_cast<unsigned>(sig));
  t.add(")");
#if defined(__i386__)
  auto* uc = static_cast<ucontext_t*>(context);
  t.add(", code at ");
  addPlace(t, static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]));
#else
  (void)context;
#endif
  if (sig == SIGSEGV || sig == SIGBUS) {
    t.add(", touching ");
    t.hex(reinterpret_cast<uintptr_t>(info->si_addr));
  }
  // No allocation: the record's head is written, then the text.
  char head[kEventHead];
  head[0] = static_cast<char>(EventKind::Crash);
  for (int i = 0; i < 4; ++i) head[1 + i] = 0;
  for (int i = 0; i < 4; ++i) head[5 + i] = static_cast<char>((t.n >> (8 * i)) & 0xff);
  writeAll(workerChannel, head, sizeof head);
  writeAll(workerChannel, t.text, t.n);
  signal(sig, SIG_DFL);
  raise(sig);
}

void catchFaults() {
  static char altStack[64 * 1024];  // a stack overflow still reports
  stack_t ss{};
  ss.ss_sp = altStack;
  ss.ss_size = sizeof altStack;
  sigaltstack(&ss, nullptr);
  struct sigaction sa {};
  sa.sa_sigaction = onFault;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP}) sigaction(sig, &sa, nullptr);
}

std::string endText(int status, const std::string& crash) {
  if (WIFSIGNALED(status)) {
    if (!crash.empty()) return crash;
    int sig = WTERMSIG(status);
    return std::string(signalName(sig)) + " (signal " + std::to_string(sig) + ")";
  }
  return "exit code " + std::to_string(WEXITSTATUS(status));
}

// Reads the worker's events into `results` until it ends; true when a run
// went past the time-out first.
bool readWorker(int fd, double timeoutSeconds, ResultCollector& results) {
  RunDeadline deadline(timeoutSeconds, results);
  EventDecoder decoder;
  char buffer[64 * 1024];
  for (;;) {
    auto left = deadline.left();
    if (left.count() <= 0) return true;
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left.count() + 1, 1 << 30)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) continue;  // the deadline is looked at again
    bool ended = false;
    for (;;) {  // all there is now
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (n <= 0) {  // the worker's end is closed: it has ended
        ended = true;
        break;
      }
      decoder.take(buffer, static_cast<size_t>(n));
    }
    Event e;
    while (decoder.next(&e)) results.take(e);
    deadline.noteRuns();
    if (ended) return false;
    // The worker writes an event or two per answer: let them gather rather
    // than wake for each (the pipe holds far more than this pause makes).
    timespec pause{0, 2 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace

void runPartIsolated(const CheckSetup& setup, const WorkerStart&, PartChoice part,
                     double timeoutSeconds, ResultCollector& results) {
  results.beginPart(part.load ? kLoadUnit : commandUnit(part.name));
  int fds[2];
  if (pipe(fds) != 0) {
    results.endedEarly(standin::Rule::ModuleCrashed,
                       std::string("no worker could be started: ") + std::strerror(errno));
    return;
  }
  fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);  // room for what the pauses below gather
  // What this process has buffered must not be written again by a child
  // that the module ends with exit().
  std::cout.flush();
  std::cerr.flush();
  fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    workerChannel = fds[1];
    catchFaults();
    StreamSink sink(writeAll, fds[1]);
    if (part.load)
      runLoadPart(setup, sink);
    else
      runCommandPart(setup, part.name, part.index, sink);
    _exit(0);
  }
  close(fds[1]);
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  if (child < 0) {
    close(fds[0]);
    results.endedEarly(standin::Rule::ModuleCrashed,
                       std::string("no worker could be started: ") + std::strerror(errno));
    return;
  }
  bool timedOut = readWorker(fds[0], timeoutSeconds, results);
  close(fds[0]);
  if (timedOut) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  noteWorkerEnd(results, timedOut, WIFSIGNALED(status), endText(status, results.crash()),
                timeoutSeconds);
}

int runWorkerPart(const CheckSetup&, PartChoice, const std::string&) {
  std::cerr << "orvel-host: natively the check's workers are forks, never started alone\n";
  return 2;
}

}  // namespace standin::cli
