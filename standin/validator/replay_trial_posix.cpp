// A replay's trial natively: the tool's run of the pair in a fork, its exit
// code and report sent back through a pipe when it is done. A fork that
// dies by a signal crashed; one that ends without sending ended the process
// from inside the module; one still running at the time-out is killed.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>

#include "standin/validator/replay_pair.h"
#include "standin/script/script_runner.h"

namespace standin::cli {

namespace {

void sendAll(int fd, const std::string& text) {
  const char* data = text.data();
  size_t n = text.size();
  while (n > 0) {
    ssize_t w = write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    data += w;
    n -= static_cast<size_t>(w);
  }
}

}  // namespace

bool replayBreaks(const std::string& module, const ReplayPair& pair, standin::Rule rule,
                  double timeoutSeconds) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  std::cout.flush();  // what the fork would otherwise print again
  std::cerr.flush();
  pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (child == 0) {
    close(fds[0]);
    // A fault ends the fork by its signal, whatever handler (a sanitizer's)
    // the validator has.
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP}) signal(sig, SIG_DFL);
    ReplayOutcome outcome = runReplay(module, pair);
    sendAll(fds[1], std::to_string(outcome.code) + "\n" + outcome.report);
    _exit(0);
  }
  close(fds[1]);
  std::string got;
  bool timedOut = false;
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::microseconds(static_cast<int64_t>(timeoutSeconds * 1e6));
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 1000)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char buffer[4096];
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (timedOut) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut) return rule == standin::Rule::RunTimedOut;
  if (WIFSIGNALED(status)) return rule == standin::Rule::ModuleCrashed;
  size_t end = got.find('\n');
  if (end == std::string::npos) return rule == standin::Rule::ModuleEndedProcess;
  if (endsTheProcess(rule)) return false;
  return got.compare(0, end, std::to_string(kExitHostRule)) == 0 &&
         reportShowsRule(got.substr(end + 1), rule);
}

}  // namespace standin::cli
