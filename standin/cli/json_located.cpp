#include "standin/cli/json_located.h"

#include <rapidjson/error/error.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace orvel_cli {

namespace {
constexpr size_t kBufferSize = 1 << 18;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Gives the number of bytes read, 0 at the end of the file, or a negative number with the reason
// in errno.
long readSome(int fd, char* into, size_t size) {
#ifdef _WIN32
  return _read(fd, into, static_cast<unsigned>(size));
#else
  return static_cast<long>(::read(fd, into, size));
#endif
}
}  // namespace

JsonInput::JsonInput(int fd) : fd_(fd), text_(kBufferSize, '\0') {
  begin_ = pos_ = end_ = mark_ = text_.data();
  refill();
  if (std::string_view(begin_, static_cast<size_t>(end_ - begin_)).substr(0, 3) == kByteOrderMark) {
    begin_ = pos_ = mark_ = begin_ + 3;
    skipped_ = 3;
  }
}

JsonInput::JsonInput(std::string_view text) : text_(text) {
  begin_ = pos_ = mark_ = text_.data();
  end_ = text_.data() + text_.size();
  if (text.substr(0, 3) == kByteOrderMark) {
    begin_ = pos_ = mark_ = begin_ + 3;
    skipped_ = 3;
  }
}

JsonInput::~JsonInput() = default;

void JsonInput::resolveMark(const char* upTo, bool orLater) const {
  const char* p = mark_;
  while (p < upTo && (*p == ' ' || *p == '\n' || *p == '\t' || *p == '\r' || *p == ',' || *p == ':'))
    ++p;
  if (p < upTo || !orLater) {
    tokenOffset_ = consumed_ + static_cast<uint64_t>(p - begin_);
    markPending_ = false;
  }
}

void JsonInput::atBufferEnd() {
  if (pos_ > end_) {  // the '\0' at the end was taken: stay on it
    pos_ = end_;
    return;
  }
  // The buffer is used up: a token whose start is still looked for starts
  // in it, or in the next one.
  if (markPending_) resolveMark(end_, true);
  const uint64_t before = consumed_;
  refill();
  if (markPending_ && consumed_ != before) mark_ = begin_;  // the buffer holds new text
}

void JsonInput::refill() {
  if (fd_ < 0 || !readError_.empty()) return;
  consumed_ += static_cast<uint64_t>(end_ - begin_);
  char* buffer = text_.data();
  long n;
  do {
    n = readSome(fd_, buffer, kBufferSize);
  } while (n < 0 && errno == EINTR);
  if (n < 0) readError_ = std::strerror(errno);
  if (n <= 0) {
    begin_ = pos_ = end_;  // stays on the '\0' after the last byte
    return;
  }
  begin_ = pos_ = buffer;
  end_ = buffer + n;
  buffer[n] = '\0';  // text_ keeps one byte beyond the buffer
}

uint64_t JsonInput::fromReader(size_t offset) const {
  // The reader counts in size_t: in a 32-bit build, the low half of ours.
  uint64_t now = this->offset();
  uint64_t low = static_cast<size_t>(now);
  uint64_t back = (low - offset) & static_cast<uint64_t>(SIZE_MAX);
  return back <= now ? now - back : 0;
}

TextPlace JsonInput::placeOf(uint64_t offset) {
  TextPlace place;
  uint64_t at = 0;  // bytes counted, the byte-order mark not included
  auto count = [&](const char* p, size_t n) {
    // `at` lives outside the lambda, so counting carries on from one block to the next. The byte
    // at the offset itself is not counted: a fault on a line break belongs to the line it ends.
    for (size_t i = 0; i < n && at < offset; ++i, ++at) {
      if (p[i] == '\n') {
        ++place.line;
        place.column = 1;
      } else {
        ++place.column;
      }
    }
  };
  if (fd_ < 0) {
    count(text_.data() + skipped_, text_.size() - skipped_);
    return place;
  }
#ifdef _WIN32
  if (_lseeki64(fd_, static_cast<long long>(skipped_), SEEK_SET) < 0) return place;
#else
  if (lseek(fd_, static_cast<off_t>(skipped_), SEEK_SET) < 0) return place;
#endif
  char buffer[4096];  // on the stack: this may run when memory has run out
  while (at < offset) {
    long n = readSome(fd_, buffer, sizeof buffer);
    if (n <= 0) break;
    count(buffer, static_cast<size_t>(n));
  }
  return place;
}

// The texts are literals, so getting one allocates nothing and the pointer stays valid.
const char* syntaxErrorText(int code) {
  switch (static_cast<rapidjson::ParseErrorCode>(code)) {
    case rapidjson::kParseErrorDocumentEmpty:
      return "syntax error: no JSON value in the file";
    case rapidjson::kParseErrorDocumentRootNotSingular:
      return "syntax error: more text after the drawing's closing '}'";
    case rapidjson::kParseErrorValueInvalid:
      return "syntax error: a JSON value was expected";
    case rapidjson::kParseErrorObjectMissName:
      return "syntax error: a key (a \"string\") was expected";
    case rapidjson::kParseErrorObjectMissColon:
      return "syntax error: ':' was expected after the key";
    case rapidjson::kParseErrorObjectMissCommaOrCurlyBracket:
      return "syntax error: ',' or '}' was expected";
    case rapidjson::kParseErrorArrayMissCommaOrSquareBracket:
      return "syntax error: ',' or ']' was expected";
    case rapidjson::kParseErrorStringUnicodeEscapeInvalidHex:
      return "syntax error: \\u must be followed by four hex digits";
    case rapidjson::kParseErrorStringUnicodeSurrogateInvalid:
      return "syntax error: a \\u escape gives only half of a surrogate pair";
    case rapidjson::kParseErrorStringEscapeInvalid:
      return "syntax error: an unknown escape or a control character in a string";
    case rapidjson::kParseErrorStringMissQuotationMark:
      return "syntax error: a string without its closing '\"'";
    case rapidjson::kParseErrorStringInvalidEncoding:
      return "syntax error: a string that is not valid UTF-8";
    case rapidjson::kParseErrorNumberTooBig:
      return "a number beyond the range of a double";
    case rapidjson::kParseErrorNumberMissFraction:
      return "syntax error: a number without digits after its point";
    case rapidjson::kParseErrorNumberMissExponent:
      return "syntax error: a number without digits in its exponent";
    default:
      return "syntax error";
  }
}

}  // namespace orvel_cli
