// The tool's watch natively: an end of the process by the module is seen by
// on_exit (with the code the module gave exit()), the time-out by a real
// timer's SIGALRM.
#include <signal.h>
#include <stdlib.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

#include "standin/validator/module_fault.h"
#include "standin/cli/run_guard.h"

namespace standin::cli::guard {

namespace {

void onExit(int status, void*) {
  FaultText t;
  t.add("exit code ");
  t.decimal(static_cast<unsigned>(status) & 0xffu);
  t.text[t.n < sizeof t.text ? t.n : sizeof t.text - 1] = 0;
  endedByModule(t.text);
}

void onAlarm(int) { timedOut(); }

}  // namespace

void catchProcessEnd() {
  on_exit(onExit, nullptr);
  struct sigaction sa {};
  sa.sa_handler = onAlarm;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGALRM, &sa, nullptr);
}

void watchImage(void*) {}  // on_exit sees every exit()

void armTimer(double seconds) {
  itimerval t{};
  t.it_value.tv_sec = static_cast<time_t>(seconds);
  t.it_value.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(t.it_value.tv_sec)) * 1e6);
  if (t.it_value.tv_sec == 0 && t.it_value.tv_usec == 0) t.it_value.tv_usec = 1;
  setitimer(ITIMER_REAL, &t, nullptr);
}

void disarmTimer() {
  itimerval t{};
  setitimer(ITIMER_REAL, &t, nullptr);
}

void writeError(const char* text, size_t n) {
  while (n > 0) {
    ssize_t w = write(2, text, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    text += w;
    n -= static_cast<size_t>(w);
  }
}

void endNow(int code) { _exit(code); }

}  // namespace standin::cli::guard
