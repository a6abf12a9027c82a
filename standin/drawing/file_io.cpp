// What output files do alike in every build: the checks' messages, failing,
// and standard output. The files of each system are file_io_posix.cpp and
// file_io_win32.cpp.
#include "standin/drawing/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "standin/drawing/file_io_platform.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace standin::cli {

bool readStandardInput(std::string* text, std::string* error) {
  text->clear();
  char block[1 << 16];
  while (true) {
#ifdef _WIN32
    int n = _read(0, block, sizeof block);
#else
    ssize_t n = ::read(0, block, sizeof block);
#endif
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = std::string("<stdin>: cannot be read: ") + std::strerror(errno);
      return false;
    }
    if (n == 0) return true;
    text->append(block, static_cast<size_t>(n));
  }
}

bool checkOutputPath(const std::string& path, std::string* error) {
  if (path == "-") return true;
  std::string why = path.empty() ? "the file name is empty" : whyNotWritable(path);
  if (why.empty()) return true;
  *error = (path.empty() ? std::string("\"\"") : path) + ": cannot be written: " + why;
  return false;
}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::fail(const std::string& why, std::string* error) {
  *error = path_ + ": cannot be written: " + why;
  discard();
  return false;
}

bool OutputFile::beginStandardOutput(std::string* error, const std::string& device) {
  device_ = device;
  stdoutCopy_ = std::tmpfile();
  if (!stdoutCopy_) return fail(std::strerror(errno), error);
  return true;
}

void OutputFile::writeStandardOutput(std::string_view piece) {
  if (std::fwrite(piece.data(), 1, piece.size(), stdoutCopy_) != piece.size())
    writeError_ = std::strerror(errno);
}

bool OutputFile::finishStandardOutput(std::string* error) {
  if (std::fflush(stdoutCopy_) != 0) return fail(std::strerror(errno), error);
  return true;
}

bool OutputFile::commitStandardOutput(std::string* error) {
  std::rewind(stdoutCopy_);
  std::FILE* to = stdout;
  if (!device_.empty()) {
    to = std::fopen(device_.c_str(), "wb");
    if (!to) return fail(std::strerror(errno), error);
  } else {
    std::cout.flush();  // what the tool printed before comes first
  }
  char buffer[1 << 16];
  size_t n;
  bool ok = true;
  while (ok && (n = std::fread(buffer, 1, sizeof buffer, stdoutCopy_)) > 0)
    ok = std::fwrite(buffer, 1, n, to) == n;
  ok = ok && std::fflush(to) == 0;
  std::string why = ok ? "" : std::strerror(errno);
  if (to != stdout && std::fclose(to) != 0 && ok) {
    ok = false;
    why = std::strerror(errno);
  }
  if (!ok) return fail(why, error);
  committed_ = true;
  discard();
  return true;
}

}  // namespace standin::cli
