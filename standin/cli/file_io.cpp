// What output files do alike in every build: the checks' messages, failing,
// and standard output. The files of each system are file_io_posix.cpp and
// file_io_win32.cpp.
#include "standin/cli/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "standin/cli/file_io_platform.h"

namespace orvel_cli {

bool checkOutputPath(const std::string& path, std::string* error) {
  if (path == "-") return true;
  std::string why = path.empty() ? "the file name is empty" : whyNotWritable(path);
  if (why.empty()) return true;
  *error = (path.empty() ? std::string("\"\"") : path) + ": cannot be written: " + why;
  return false;
}

// Also runs after fail() or a commit has discarded, so discard() must bear a second call.
OutputFile::~OutputFile() { discard(); }

// Always returns false, so that a caller can report, clean up and return in one statement.
bool OutputFile::fail(const std::string& why, std::string* error) {
  *error = path_ + ": cannot be written: " + why;
  discard();
  return false;
}

// The output gathers in a temporary file, so a failure before the commit leaves nothing on
// standard output.
bool OutputFile::beginStandardOutput(std::string* error) {
  stdoutCopy_ = std::tmpfile();
  if (!stdoutCopy_) return fail(std::strerror(errno), error);
  return true;
}

// Has no result to return, so a short write is kept in writeError_.
void OutputFile::writeStandardOutput(std::string_view piece) {
  if (std::fwrite(piece.data(), 1, piece.size(), stdoutCopy_) != piece.size())
    writeError_ = std::strerror(errno);
}

bool OutputFile::finishStandardOutput(std::string* error) {
  // Buffered bytes may meet a full disk only here, while standard output is still untouched.
  if (std::fflush(stdoutCopy_) != 0) return fail(std::strerror(errno), error);
  return true;
}

bool OutputFile::commitStandardOutput(std::string* error) {
  // The position stands at the end after writing, and C requires repositioning or a flush before
  // reading what was written.
  std::rewind(stdoutCopy_);
  char buffer[1 << 16];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, stdoutCopy_)) > 0)
    if (std::fwrite(buffer, 1, n, stdout) != n) return fail(std::strerror(errno), error);
  // Success is claimed only once the buffered bytes have left.
  if (std::fflush(stdout) != 0) return fail(std::strerror(errno), error);
  committed_ = true;
  discard();
  return true;
}

}  // namespace orvel_cli
