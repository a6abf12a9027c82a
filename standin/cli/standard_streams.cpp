#include "standin/cli/standard_streams.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <new>
#include <streambuf>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace standin::cli {

namespace {

int writeSome(int fd, const char* data, size_t size) {
#ifdef _WIN32
  return _write(fd, data, static_cast<unsigned>(size));
#else
  return static_cast<int>(::write(fd, data, size));
#endif
}

// A buffer that writes to one descriptor and keeps the first error's
// reason; after an error it drops what it is given, as a full disk would.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }
  const std::string& error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  bool drain() {
    const char* p = pbase();
    size_t left = static_cast<size_t>(pptr() - pbase());
    while (left > 0 && error_.empty()) {
      int n = writeSome(fd_, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error_ = n < 0 ? std::strerror(errno) : std::strerror(EIO);
        break;
      }
      p += n;
      left -= static_cast<size_t>(n);
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return error_.empty();
  }

  int fd_;
  char buffer_[1 << 13];
  std::string error_;
};

// Never destroyed: the standard streams are flushed once more at exit,
// after every static object of the program is gone.
template <int kFd>
DescriptorBuffer& bufferOf() {
  alignas(DescriptorBuffer) static unsigned char storage[sizeof(DescriptorBuffer)];
  static DescriptorBuffer* buffer = new (storage) DescriptorBuffer(kFd);
  return *buffer;
}
DescriptorBuffer& outBuffer() { return bufferOf<1>(); }
DescriptorBuffer& errBuffer() { return bufferOf<2>(); }

}  // namespace

void useToolStandardStreams() {
#ifdef _WIN32
  // Text mode would turn every "\n" into "\r\n" and differ from the native build.
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
#endif
  std::cout.rdbuf(&outBuffer());
  std::cerr.rdbuf(&errBuffer());
  std::cerr.setf(std::ios::unitbuf);
}

bool standardErrorIsTerminal() {
#ifdef _WIN32
  return _isatty(2) != 0;
#else
  return isatty(2) != 0;
#endif
}

std::string standardStreamsError() {
  static bool told = false;
  std::cout.flush();
  std::cerr.flush();
  if (told || !standardStreamsFailed()) return "";
  told = true;
  if (!outBuffer().error().empty()) return "standard output: " + outBuffer().error();
  return "standard error: " + errBuffer().error();
}

bool standardStreamsFailed() {
  return !outBuffer().error().empty() || !errBuffer().error().empty();
}

}  // namespace standin::cli
