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
#include "standin/validator/module_block.h"
#include "standin/host/host.h"
#include "standin/host/loader.h"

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

// "two_requests.dll+0x14a1", or the bare address outside every image.
std::string placeText(const void* address) {
  HMODULE module = nullptr;
  char name[MAX_PATH] = {};
  if (GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<const char*>(address), &module) &&
      GetModuleFileNameA(module, name, MAX_PATH) != 0) {
    const char* base = name;
    for (const char* p = name; *p != 0; ++p)
      if (*p == '\\' || *p == '/') base = p + 1;
    return std::string(base) + "+" +
           hexText(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address) -
                                         reinterpret_cast<uintptr_t>(module)));
  }
  return hexText(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address)));
}

LONG WINAPI onException(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* r = info->ExceptionRecord;
  std::string text =
      "exception " + hexText(r->ExceptionCode) + ", code at " + placeText(r->ExceptionAddress);
  if (r->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && r->NumberParameters >= 2)
    text += std::string(r->ExceptionInformation[0] == 1 ? ", writing " : ", reading ") +
            hexText(static_cast<uint32_t>(r->ExceptionInformation[1]));
  std::string record;
  encodeEvent({EventKind::Crash, 0, text}, &record);
  writeAll(reinterpret_cast<intptr_t>(workerPipe), record.data(), record.size());
  TerminateProcess(GetCurrentProcess(), r->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

// One argument of a command line, quoted as the C run-time splits it again.
std::string quoted(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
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

std::string endText(DWORD code, const std::string& crash) {
  if (!crash.empty()) return crash;
  return (code >= 0xC0000000u ? "exception " : "exit code ") +
         (code >= 0xC0000000u ? hexText(code) : std::to_string(code));
}

}  // namespace

int runWorkerPart(const CheckSetup& setup, PartChoice part, const std::string& pipe) {
  workerPipe =
      reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::strtoul(pipe.c_str(), nullptr, 10)));
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(onException);
  StreamSink sink(writeAll, reinterpret_cast<intptr_t>(workerPipe));
  if (part.load) {
    runLoadPart(setup, sink);
  } else {
    // The command's name, as the validator read it: entry `index` of the
    // module's name list.
    {
      standin::Host host;
      standin::LoadedPlugin plugin = standin::loadPlugin(setup.path);
      ModuleBlock block = readModuleBlock(host, standin::imageRanges(plugin));
      standin::unloadPlugin(plugin);
      if (part.index < block.commands.size()) part.name = block.commands[part.index];
    }
    runCommandPart(setup, part.name, part.index, sink);
  }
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

void runPartIsolated(const CheckSetup&, const WorkerStart& start, PartChoice part,
                     double timeoutSeconds, ResultCollector& results) {
  results.beginPart(part.load ? kLoadUnit : commandUnit(part.name));
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 1 << 20)) {
    results.endedEarly(standin::Rule::ModuleCrashed, "no worker could be started: no pipe");
    return;
  }
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  char exe[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string line = quoted(exe) + " check";
  for (const std::string& a : start.checkArgs) line += " " + quoted(a);
  line += " --worker-part " + (part.load ? std::string("load") : std::to_string(part.index));
  line += " --worker-pipe " + std::to_string(reinterpret_cast<uintptr_t>(writeEnd));
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::cout.flush();
  BOOL started =
      CreateProcessA(exe, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    results.endedEarly(standin::Rule::ModuleCrashed,
                       "no worker could be started: error " + std::to_string(GetLastError()));
    return;
  }
  CloseHandle(pi.hThread);
  bool timedOut = readWorker(readEnd, pi.hProcess, timeoutSeconds, results);
  CloseHandle(readEnd);
  if (timedOut) TerminateProcess(pi.hProcess, 1);
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  bool crashed = !results.crash().empty() || code >= 0xC0000000u;
  noteWorkerEnd(results, timedOut, crashed, endText(code, results.crash()), timeoutSeconds);
}

}  // namespace standin::cli
