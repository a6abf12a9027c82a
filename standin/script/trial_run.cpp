#include "standin/script/trial_run.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#endif

namespace standin::cli {

size_t answersTaken(const standin::RunReport& report) {
  size_t taken = 0;
  for (const standin::TraceCall& call : report.trace)
    if (call.op == "ReqData" || call.op == "GetColorNr") ++taken;
  return taken;
}

#ifndef _WIN32

namespace {
// The copy's exit codes: 0 for "nothing learned", else 1 + the answers taken.
constexpr int kMostTaken = 250;

int trialCode(standin::Host& host, const std::string& command,
              const std::vector<standin::Answer>& answers) {
  standin::RunReport report = host.run(command, answers);
  bool leftOver = false;
  for (const standin::Violation& v : report.violations) {
    if (v.rule == standin::Rule::AnswerUnsuited) return 0;  // the real run names it
    leftOver = leftOver || v.rule == standin::Rule::AnswersLeftOver;
  }
  size_t taken = answersTaken(report);
  if (!leftOver || taken >= answers.size() || taken >= kMostTaken) return 0;
  return 1 + static_cast<int>(taken);
}
}  // namespace

std::optional<size_t> answersTakenWhenTooMany(standin::Host& host, const std::string& command,
                                              const std::vector<standin::Answer>& answers) {
  pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    // The copy prints nothing and flushes nothing (_exit leaves the streams
    // and the temporary files to the tool), holds none of the tool's
    // standard streams, which a reader waits on to end, and does not
    // outlive the tool (a module that never returns, the tool killed).
#ifdef __linux__
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() == 1) _exit(0);
#endif
    int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
    // A fault of the module ends the copy by its signal, whatever handler
    // the tool has (the watch's, a validator worker's, a sanitizer's): an
    // exit code here is an answer count.
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP}) signal(sig, SIG_DFL);
    _exit(trialCode(host, command, answers));
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 0) return std::nullopt;
  return static_cast<size_t>(WEXITSTATUS(status) - 1);
}

#else

std::optional<size_t> answersTakenWhenTooMany(standin::Host&, const std::string&,
                                              const std::vector<standin::Answer>&) {
  return std::nullopt;
}

#endif

}  // namespace standin::cli
