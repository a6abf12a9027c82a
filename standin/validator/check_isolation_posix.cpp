// The validator's children natively: a fork per worker or trial. The child
// runs its job and writes its events into memory it shares with the
// validator (a ring the validator empties; no system call per event, and
// what is written there outlives the child); the fault catcher
// (module_fault.h) writes a fault as the last event before the signal
// takes the process down. A pipe, never written, tells the validator that
// the child has ended, however it ended.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <new>

#include "standin/validator/check_isolation.h"
#include "standin/validator/event_ring.h"
#include "standin/validator/module_fault.h"

namespace standin::cli {

namespace {

EventRing* workerRing = nullptr;  // the child's: the fault handler's only way out

// The crash as the worker's last event: its head, then the text.
void sendCrash(const FaultText& t) {
  char head[kEventHead];
  head[0] = static_cast<char>(EventKind::Crash);
  for (int i = 0; i < 4; ++i) head[1 + i] = 0;
  for (int i = 0; i < 4; ++i) head[5 + i] = static_cast<char>((t.n >> (8 * i)) & 0xff);
  writeToRing(reinterpret_cast<intptr_t>(workerRing), head, sizeof head);
  writeToRing(reinterpret_cast<intptr_t>(workerRing), t.text, t.n);
}

std::string endText(int status, const std::string& crash) {
  if (WIFSIGNALED(status)) {
    if (!crash.empty()) return crash;
    int sig = WTERMSIG(status);
    return std::string(sig == SIGKILL ? "SIGKILL" : strsignal(sig)) + " (signal " +
           std::to_string(sig) + ")";
  }
  return "exit code " + std::to_string(WEXITSTATUS(status));
}

// Reads the worker's events into `results` until it has ended, its
// status then in `status`; true when a run went past the time-out first.
// The end of the pipe closed wakes the validator at once; the worker's own
// end is what counts (a module may close the pipe and go on, or leave a
// process of its own holding it).
bool readWorker(int fd, pid_t child, EventRing& ring, double timeoutSeconds,
                ResultCollector& results, int* status) {
  RunDeadline deadline(timeoutSeconds, results);
  EventDecoder decoder;
  bool trusted = true, pipeClosed = false;
  for (bool ended = false;;) {
    // After the end, one more look takes what the worker wrote last.
    if (trusted) trusted = takeFromRing(ring, decoder);
    Event e;
    while (decoder.next(&e)) results.take(e);
    deadline.noteRuns();
    if (ended) return false;
    auto left = deadline.left();
    if (left.count() <= 0) return true;
    // The worker writes an event or two per answer: let them gather rather
    // than look for each (the ring holds far more than this pause makes).
    const int pause = static_cast<int>(std::min<long long>(left.count() + 1, 2));
    if (pipeClosed) {
      timespec t{0, pause * 1000 * 1000};
      nanosleep(&t, nullptr);
    } else {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, pause) > 0) {
        char byte;
        ssize_t n = read(fd, &byte, 1);
        pipeClosed = n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK);
      }
    }
    pid_t r = waitpid(child, status, WNOHANG);
    ended = r == child || (r < 0 && errno != EINTR);
  }
}

}  // namespace

const bool kChildIsACopy = true;

ChildEnd runChild(const WorkerStart&, const ChildJob& job, double timeoutSeconds,
                  ResultCollector& results) {
  void* shared =
      mmap(nullptr, sizeof(EventRing), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED)
    throw WorkerNotStarted{std::string("no memory for the events: ") + std::strerror(errno)};
  struct Unmap {
    void* at;
    ~Unmap() { munmap(at, sizeof(EventRing)); }
  } unmap{shared};
  EventRing* ring = new (shared) EventRing;
  int fds[2];
  if (pipe(fds) != 0) throw WorkerNotStarted{std::string("no pipe: ") + std::strerror(errno)};
  // The child's standard output and error: a file of its own, read once it
  // has ended (a pipe could fill while nobody reads it).
  FILE* output = std::tmpfile();
  if (output == nullptr) {
    const int why = errno;
    close(fds[0]);
    close(fds[1]);
    throw WorkerNotStarted{std::string("no file for the module's output: ") + std::strerror(why)};
  }
  // What this process has buffered must not be written again by a child
  // that the module ends with exit().
  std::cout.flush();
  std::cerr.flush();
  fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    dup2(fileno(output), 1);
    dup2(fileno(output), 2);
    workerRing = ring;
    catchModuleFaults(sendCrash);
    StreamSink sink(writeToRing, reinterpret_cast<intptr_t>(ring));
    sink.send({EventKind::Began, 0, {}});
    sink.flush();
    job.body(sink);
    sink.flush();
    // What the module wrote through the C library and left in its buffers
    // reaches the report, as it would at the end of a process of its own.
    fflush(nullptr);
    _exit(0);
  }
  close(fds[1]);
  if (child < 0) {
    const int why = errno;
    close(fds[0]);
    std::fclose(output);
    throw WorkerNotStarted{std::string("no fork: ") + std::strerror(why)};
  }
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  ChildEnd end;
  int status = 0;
  end.timedOut = readWorker(fds[0], child, *ring, timeoutSeconds, results, &status);
  close(fds[0]);
  if (end.timedOut) {
    kill(child, SIGKILL);
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // A crash record means a crash, also when a handler (a sanitizer's) then
  // ended the process with an exit code.
  end.crashed = WIFSIGNALED(status) || !results.crash().empty();
  end.how = endText(status, results.crash());
  std::rewind(output);
  char buffer[64 * 1024];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, output)) > 0;)
    end.output.append(buffer, n);
  std::fclose(output);
  refuseUnbegun(results, end);
  return end;
}

int runAsWorker(const std::string&, const std::function<void(EventSink&)>&) {
  std::cerr << "orvel-host: natively the check's workers are forks, never started alone\n";
  return 2;
}

}  // namespace standin::cli
