#include "standin/cli/json_located.h"

#include <rapidjson/error/error.h>

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace orvel_cli {

namespace {
constexpr size_t kBufferSize = 1 << 16;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

long readSome(int fd, char* into, size_t size) {
#ifdef _WIN32
  return _read(fd, into, static_cast<unsigned>(size));
#else
  return static_cast<long>(::read(fd, into, size));
#endif
}
}  // namespace

JsonInput::JsonInput(int fd) : fd_(fd), buffer_(new char[kBufferSize]) {
  begin_ = pos_ = end_ = buffer_;
}

JsonInput::JsonInput(std::string_view text) {
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(3);
  begin_ = pos_ = text.data();
  end_ = text.data() + text.size();
  started_ = true;
}

JsonInput::~JsonInput() { delete[] buffer_; }

bool JsonInput::refill() {
  if (fd_ < 0 || !readError_.empty()) return false;
  consumed_ += static_cast<uint64_t>(end_ - begin_);
  begin_ = pos_ = end_ = buffer_;
  long n;
  do {
    n = readSome(fd_, buffer_, kBufferSize);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    readError_ = std::strerror(errno);
    return false;
  }
  end_ = buffer_ + n;
  if (!started_) {
    started_ = true;
    if (std::string_view(buffer_, static_cast<size_t>(n)).substr(0, 3) == kByteOrderMark)
      begin_ = pos_ = buffer_ + 3;
  }
  return pos_ != end_;
}

TextPlace JsonInput::placeOf(size_t offset) const {
  // Offsets from the reader are size_t: compare in that width.
  if (offset >= static_cast<size_t>(lineStart_) && offset <= Tell())
    return {line_, offset - static_cast<size_t>(lineStart_) + 1};
  return tokenPlace_;
}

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
