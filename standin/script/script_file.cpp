#include "standin/script/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace standin::cli {

namespace {
#ifdef _WIN32
using Stat = struct _stat64;
int statPath(const char* p, Stat* st) { return _stat64(p, st); }
int statFd(int fd, Stat* st) { return _fstat64(fd, st); }
int openPath(const char* p) { return _open(p, _O_RDONLY | _O_BINARY); }
int readSome(int fd, char* b, size_t n) { return _read(fd, b, static_cast<unsigned>(n)); }
long long seekTo(int fd, long long at, int whence) { return _lseeki64(fd, at, whence); }
bool isTerminal(int fd) { return _isatty(fd) != 0; }
void closeFd(int fd) { _close(fd); }
bool isRegular(const Stat& st) { return (st.st_mode & _S_IFMT) == _S_IFREG; }
bool isFolder(const Stat& st) { return (st.st_mode & _S_IFMT) == _S_IFDIR; }
bool isPipe(const Stat& st) { return (st.st_mode & _S_IFMT) == _S_IFIFO; }
bool isCharDevice(const Stat& st) { return (st.st_mode & _S_IFMT) == _S_IFCHR; }
#else
using Stat = struct stat;
int statPath(const char* p, Stat* st) { return stat(p, st); }
int statFd(int fd, Stat* st) { return fstat(fd, st); }
int openPath(const char* p) { return ::open(p, O_RDONLY | O_CLOEXEC | O_NOCTTY); }
int readSome(int fd, char* b, size_t n) { return static_cast<int>(::read(fd, b, n)); }
long long seekTo(int fd, long long at, int whence) { return lseek(fd, at, whence); }
bool isTerminal(int fd) { return isatty(fd) != 0; }
void closeFd(int fd) { close(fd); }
bool isRegular(const Stat& st) { return S_ISREG(st.st_mode); }
bool isFolder(const Stat& st) { return S_ISDIR(st.st_mode); }
bool isPipe(const Stat& st) { return S_ISFIFO(st.st_mode); }
bool isCharDevice(const Stat& st) { return S_ISCHR(st.st_mode); }
#endif

// The null device reads as an empty script at once: `< /dev/null` (under
// Windows `NUL`) is the usual way to give a program no input.
bool isNullDevice(const Stat& st, int fd) {
#ifdef _WIN32
  // A character device that is no console: the C runtime takes NUL for a
  // terminal (_isatty), the console's own calls do not.
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  return isCharDevice(st) && h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_CHAR &&
         GetConsoleMode(h, &mode) == 0;
#else
  (void)fd;
  Stat null;
  return isCharDevice(st) && stat("/dev/null", &null) == 0 && isCharDevice(null) &&
         st.st_rdev == null.st_rdev;
#endif
}
// Whether a path is the null device's own name, which Windows gives it in
// every folder (NUL, nul); elsewhere it is a path like any other.
bool namesNullDevice(const std::string& path) {
#ifdef _WIN32
  return _stricmp(path.c_str(), "NUL") == 0;
#else
  (void)path;
  return false;
#endif
}
}  // namespace

// Reads the descriptor in blocks; from a terminal a read returns one typed
// line, so each line runs as soon as it is typed.
class ScriptInput::Buffer : public std::streambuf {
 public:
  explicit Buffer(int fd) : fd_(fd) {}
  const std::string& error() const { return error_; }
  void reset() { setg(block_, block_, block_); }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!error_.empty()) return traits_type::eof();
    while (true) {
      int n = readSome(fd_, block_, sizeof block_);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) error_ = std::strerror(errno);
      if (n <= 0) return traits_type::eof();
      setg(block_, block_, block_ + n);
      return traits_type::to_int_type(*gptr());
    }
  }

 private:
  int fd_;
  char block_[1 << 16];
  std::string error_;
};

ScriptInput::ScriptInput() = default;

ScriptInput::~ScriptInput() {
  if (owned_ && fd_ >= 0) closeFd(fd_);
}

bool ScriptInput::open(const std::string& path, std::string* error) {
  path_ = path;
  Stat st;
  if (path == "-") {
    fd_ = 0;
  } else {
    // Told apart before opening: a folder opens as a file on some systems
    // and reads as nothing, and opening some devices does something. (The
    // C runtime of Windows finds no NUL to stat: it is judged once open.)
    if (!namesNullDevice(path)) {
      if (statPath(path.c_str(), &st) != 0) {
        *error = path + ": cannot be read as a script: " + std::strerror(errno);
        return false;
      }
      if (isFolder(st)) {
        *error = path + ": is a folder, not a script file";
        return false;
      }
      if (!isRegular(st) && !isPipe(st) && !isCharDevice(st)) {
        *error = path + ": is a device, not a script file";
        return false;
      }
    }
    fd_ = openPath(path.c_str());
    if (fd_ < 0) {
      *error = path + ": cannot be read as a script: " + std::strerror(errno);
      return false;
    }
    owned_ = true;
  }
  // What was opened is what is judged: the path may have changed meanwhile.
  if (statFd(fd_, &st) != 0) {
    *error = path + ": cannot be read as a script: " + std::strerror(errno);
    return false;
  }
  if (isRegular(st)) {
    kind_ = ScriptKind::File;
    start_ = seekTo(fd_, 0, SEEK_CUR);
    if (start_ < 0) kind_ = ScriptKind::Stream;
  } else if (isPipe(st) || isNullDevice(st, fd_)) {
    kind_ = ScriptKind::Stream;
  } else if (isCharDevice(st) && isTerminal(fd_)) {
    kind_ = ScriptKind::Terminal;
  } else if (isFolder(st)) {
    *error = path + ": is a folder, not a script file";
    return false;
  } else {
    // A device that is no terminal (/dev/zero) might never end.
    *error =
        (path == "-" ? std::string("standard input") : path) + ": is a device, not a script file";
    return false;
  }
  buffer_ = std::make_unique<Buffer>(fd_);
  stream_ = std::make_unique<std::istream>(buffer_.get());
  return true;
}

bool ScriptInput::rewind(std::string* error) {
  if (kind_ != ScriptKind::File || seekTo(fd_, start_, SEEK_SET) < 0) {
    *error = path_ + ": cannot be read again: " + std::strerror(errno);
    return false;
  }
  buffer_->reset();
  stream_->clear();
  return true;
}

const std::string& ScriptInput::readError() const {
  static const std::string none;
  return buffer_ ? buffer_->error() : none;
}

LineRead ScriptLines::next(std::string* line) {
  line->clear();
  std::streambuf* buffer = in_.rdbuf();
  bool any = false;
  while (true) {
    int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      if (!any) return LineRead::End;
      break;
    }
    any = true;
    if (c == '\n') break;
    // "\r\n" ends a line as "\n" does: the "\r" is no part of its content.
    if (c == '\r' && buffer->sgetc() == '\n') {
      buffer->sbumpc();
      break;
    }
    // The script stops at such a line: nothing after it is read.
    if (line->size() == kMaxScriptLine) {
      ++number_;
      return LineRead::TooLong;
    }
    line->push_back(static_cast<char>(c));
  }
  ++number_;
  if (number_ == 1 && line->compare(0, 3, "\xEF\xBB\xBF") == 0) line->erase(0, 3);
  return LineRead::Line;
}

}  // namespace standin::cli
