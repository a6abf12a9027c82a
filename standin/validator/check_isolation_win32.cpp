// The validator's workers under Windows: this program started again for each
// part (CreateProcess, "check ... --worker-part P --worker-pipe H"), its
// events read from an anonymous pipe whose write end it inherits. The
// worker catches what the module raises before the system does (no error
// box, no debugger): it writes the exception's code and address, as an
// offset in the image that holds it, and ends with the exception's code.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "standin/validator/check_isolation.h"
#include "standin/validator/module_fault.h"

namespace standin::cli {

namespace {

HANDLE workerPipe = nullptr;  // the worker's write end: the exception filter's way out

bool writeAll(intptr_t channel, const char* data, size_t n) {
  HANDLE h = reinterpret_cast<HANDLE>(channel);
  while (n > 0) {
    DWORD written = 0;
    if (!WriteFile(h, data, static_cast<DWORD>(n), &written, nullptr) || written == 0) return false;
    data += written;
    n -= written;
  }
  return true;
}

std::string hexText(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", v);
  return text;
}

// The crash as the worker's last event.
void sendCrash(const FaultText& t) {
  char head[kEventHead];
  head[0] = static_cast<char>(EventKind::Crash);
  for (int i = 0; i < 4; ++i) head[1 + i] = 0;
  for (int i = 0; i < 4; ++i) head[5 + i] = static_cast<char>((t.n >> (8 * i)) & 0xff);
  writeAll(reinterpret_cast<intptr_t>(workerPipe), head, sizeof head);
  writeAll(reinterpret_cast<intptr_t>(workerPipe), t.text, t.n);
}

// One argument of a command line, quoted where the C run-time would split it.
std::string quoted(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  return runtimeQuoted(arg);
}

std::string endText(DWORD code, const std::string& crash) {
  if (!crash.empty()) return crash;
  return (code >= 0xC0000000u ? "exception " : "exit code ") +
         (code >= 0xC0000000u ? hexText(code) : std::to_string(code));
}

}  // namespace

std::string runtimeQuoted(const std::string& arg) {
  std::string out = "\"";
  size_t slashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    out.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
    slashes = 0;
    out += c;
  }
  out.append(2 * slashes, '\\');
  return out + "\"";
}

int runAsWorker(const std::string& pipe, const std::function<void(EventSink&)>& body) {
  workerPipe =
      reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::strtoul(pipe.c_str(), nullptr, 10)));
  catchModuleFaults(sendCrash);
  StreamSink sink(writeAll, reinterpret_cast<intptr_t>(workerPipe));
  // From here on the worker's end is its part's: what ended it before was
  // its own start.
  sink.send({EventKind::Began, 0, {}});
  sink.flush();
  body(sink);
  sink.flush();
  return 0;
}

namespace {

// Reads the worker's events into `results` until it ends; true when a run
// went past the time-out first.
bool readWorker(HANDLE readEnd, HANDLE worker, double timeoutSeconds, ResultCollector& results) {
  RunDeadline deadline(timeoutSeconds, results);
  EventDecoder decoder;
  std::string buffer(64 * 1024, '\0');
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr)) return false;  // ended
    if (available == 0) {
      if (deadline.passed()) return true;
      // Nothing to read yet: wait a little on the worker itself.
      WaitForSingleObject(worker, 2);
      continue;
    }
    DWORD n = 0;
    if (!ReadFile(readEnd, buffer.data(),
                  std::min<DWORD>(available, static_cast<DWORD>(buffer.size())), &n, nullptr) ||
        n == 0)
      return false;
    decoder.take(buffer.data(), n);
    Event e;
    while (decoder.next(&e)) results.take(e);
    const bool before = deadline.passed();
    deadline.noteRuns();
    if (before && deadline.passed()) return true;
  }
}

}  // namespace

const bool kChildIsACopy = false;  // a worker is this program started afresh

ChildEnd runChild(const WorkerStart& start, const ChildJob& job, double timeoutSeconds,
                  ResultCollector& results) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 1 << 20))
    throw WorkerNotStarted{"no pipe: error " + std::to_string(GetLastError())};
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  char exe[MAX_PATH] = {};
  if (start.program.empty())
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
  else
    std::snprintf(exe, sizeof exe, "%s", start.program.c_str());
  std::string line = quoted(exe);
  for (const std::string& a : start.checkArgs) line += " " + quoted(a);
  for (const std::string& a : job.workerArgs) line += " " + quoted(a);
  line += " --worker-pipe " + std::to_string(reinterpret_cast<uintptr_t>(writeEnd));
  // The child's standard output and error: a file of its own, read once it
  // has ended, and gone when closed.
  char folder[MAX_PATH] = {}, file[MAX_PATH] = {};
  HANDLE output = INVALID_HANDLE_VALUE;
  if (GetTempPathA(MAX_PATH, folder) != 0 && GetTempFileNameA(folder, "orv", 0, file) != 0)
    output = CreateFileA(file, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         &inherit, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (output == INVALID_HANDLE_VALUE) {
    const DWORD why = GetLastError();
    CloseHandle(readEnd);
    CloseHandle(writeEnd);
    throw WorkerNotStarted{"no file for the module's output: error " + std::to_string(why)};
  }
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = output;
  si.hStdError = output;
  PROCESS_INFORMATION pi{};
  std::cout.flush();
  BOOL started =
      CreateProcessA(exe, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  const DWORD why = GetLastError();
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    CloseHandle(output);
    throw WorkerNotStarted{std::string("cannot start ") + exe + ": error " + std::to_string(why)};
  }
  CloseHandle(pi.hThread);
  ChildEnd end;
  end.timedOut = readWorker(readEnd, pi.hProcess, timeoutSeconds, results);
  CloseHandle(readEnd);
  if (end.timedOut) TerminateProcess(pi.hProcess, 1);
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  // A process ended by an exception is a crash, also when the filter could
  // not send its record.
  end.crashed = !results.crash().empty() || code >= 0xC0000000u;
  end.how = endText(code, results.crash());
  SetFilePointer(output, 0, nullptr, FILE_BEGIN);
  char buffer[64 * 1024];
  for (DWORD n = 0; ReadFile(output, buffer, sizeof buffer, &n, nullptr) && n > 0;)
    end.output.append(buffer, n);
  CloseHandle(output);
  refuseUnbegun(results, end);
  return end;
}

}  // namespace standin::cli
