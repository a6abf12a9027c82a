/*
 * Feeds JSON from a file descriptor or from text in memory to RapidJSON, and afterwards finds the
 * line and column that a message should name. The cursor walks over JsonInput's current buffer and
 * asks for a refill when it reaches the end. To place a value, tokenOfEvent parses again from the
 * start up to a numbered event and gives the offset of its token, and placeOf turns an offset into
 * a place by counting line breaks. Both move the descriptor, which must therefore be seekable, and
 * a parse under way cannot go on after them.
 */
#include "standin/drawing/json_located.h"

#include "standin/drawing/progress_line.h"

#include <rapidjson/error/error.h>
#include <rapidjson/reader.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace standin::cli {

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Gives the count of bytes read, 0 at the end of the file, or a negative number with errno set.
long readSome(int fd, char* into, size_t size) {
#ifdef _WIN32
  return _read(fd, into, static_cast<unsigned>(size));
#else
  return static_cast<long>(::read(fd, into, size));
#endif
}
}  // namespace

JsonInput::JsonInput(int fd) : fd_(fd), text_(kBufferSize, '\0') { rewind(); }

JsonInput::JsonInput(std::string_view text) : text_(text) { rewind(); }

JsonInput::~JsonInput() = default;

void JsonInput::rewind() {
  progress_ = nullptr;  // read again for a place: no longer the load
  consumed_ = 0;
  skipped_ = 0;
  readError_.clear();
  if (fd_ < 0) {
    // Text in memory is one buffer already full, so `ended_` is set at once and refill never
    // reads.
    begin_ = text_.data();
    end_ = text_.data() + text_.size();
    ended_ = true;
  } else {
#ifdef _WIN32
    if (_lseeki64(fd_, 0, SEEK_SET) < 0) readError_ = std::strerror(errno);
#else
    if (lseek(fd_, 0, SEEK_SET) < 0) readError_ = std::strerror(errno);
#endif
    // An empty range, so that refill adds nothing to `consumed_`; if the seek or the first read
    // fails, it stays empty.
    begin_ = end_ = text_.data();
    ended_ = false;
    refill();
    consumed_ = 0;
  }
  // Fewer than three bytes simply compare unequal. `skipped_` lets placeOf start behind the mark
  // too.
  if (std::string_view(begin_, static_cast<size_t>(end_ - begin_)).substr(0, 3) == kByteOrderMark) {
    begin_ += 3;
    skipped_ = 3;
  }
}

bool JsonInput::refill() {
  // After a failed seek or read no further read is tried, so the first error stays in
  // `readError_`.
  if (fd_ < 0 || ended_ || !readError_.empty()) {
    ended_ = true;
    return false;
  }
  // Counts the buffer being left, before its bytes are overwritten. As rewind moved `begin_` past
  // a byte-order mark, the mark is not counted: a first read of 1000 bytes that starts with one
  // adds 997.
  consumed_ += static_cast<uint64_t>(end_ - begin_);
  char* buffer = text_.data();
  long n;
  do {
    n = readSome(fd_, buffer, kBufferSize);
  } while (n < 0 && errno == EINTR);
  // An error ends the input just as the end of the file does; only `readError_` tells the two
  // apart.
  if (n < 0) readError_ = std::strerror(errno);
  if (n <= 0) {
    begin_ = end_;  // stays on the '\0' after the last byte
    ended_ = true;
    return false;
  }
  begin_ = buffer;
  end_ = buffer + n;
  buffer[n] = '\0';  // text_ keeps one byte beyond the buffer
  if (progress_) progress_->at(consumed_ + static_cast<uint64_t>(n));
  return true;
}

void JsonCursor::atBufferEnd() {
  // Keeps the cursor on the '\0' however often it is taken: each Take steps one past the end and
  // is set back here, so the parser goes on seeing the end of its input.
  if (pos_ > end_ || !in_->refill()) {  // the '\0' at the end was taken, or nothing follows
    pos_ = end_ = in_->end_;
    return;
  }
  pos_ = in_->begin_;
  end_ = in_->end_;
}

uint64_t JsonInput::fromReader(size_t offset, uint64_t now) {
  // The reader counts in size_t: in a 32-bit build, the low half of ours.
  uint64_t low = static_cast<size_t>(now);
  // Works out how far the offset lies behind `now` and subtracts that from the full count. In a
  // 32-bit build with `now` at 4294967306, the low half is 10; an offset of 4294967290 gives back
  // 16, and so 4294967290. An offset ahead of `now` wraps to a huge distance, which gives 0 when
  // it exceeds `now`.
  uint64_t back = (low - offset) & static_cast<uint64_t>(SIZE_MAX);
  return back <= now ? now - back : 0;
}

namespace {

// The second reading: a cursor that notes where each token starts (the
// first character after the last event that is no blank or separator), and
// a handler that counts the events up to the one asked for.
class MarkingCursor : public JsonCursor {
 public:
  using JsonCursor::JsonCursor;
  Ch Take() {
    Ch c = *pos_;
    // The test against `end_` keeps the closing '\0' from passing for a token. The offset is noted
    // before `pos_` moves on, so it is that of the character itself.
    if (marking_ && pos_ < end_ && c != ' ' && c != '\n' && c != '\t' && c != '\r' && c != ',' &&
        c != ':') {
      marking_ = false;
      token_ = offset();
    }
    if (++pos_ >= end_) atBufferEnd();
    return c;
  }
  void markNextToken() { marking_ = true; }
  uint64_t token() const { return token_; }

 private:
  bool marking_ = true;
  uint64_t token_ = 0;
};

// Counts from 1, with keys and the ends of objects and arrays as events of their own; the caller's
// numbering must agree. In {"a": 7} the events are the brace at offset 0, the key at 1, the number
// at 6 and the closing brace at 7. If the target is never reached, found() stays 0.
class EventCounter {
 public:
  EventCounter(MarkingCursor& in, uint64_t target) : in_(in), target_(target) {}
  bool Null() { return event(); }
  bool Bool(bool) { return event(); }
  bool Int(int) { return event(); }
  bool Uint(unsigned) { return event(); }
  bool Int64(int64_t) { return event(); }
  bool Uint64(uint64_t) { return event(); }
  bool Double(double) { return event(); }
  bool RawNumber(const char*, rapidjson::SizeType, bool) { return event(); }
  bool String(const char*, rapidjson::SizeType, bool) { return event(); }
  bool Key(const char*, rapidjson::SizeType, bool) { return event(); }
  bool StartObject() { return event(); }
  bool EndObject(rapidjson::SizeType) { return event(); }
  bool StartArray() { return event(); }
  bool EndArray(rapidjson::SizeType) { return event(); }
  uint64_t found() const { return found_; }

 private:
  bool event() {
    if (++seen_ == target_) {
      found_ = in_.token();
      // Returning false makes the reader stop, so nothing after the target is parsed.
      return false;
    }
    in_.markNextToken();
    return true;
  }
  MarkingCursor& in_;
  uint64_t target_, seen_ = 0, found_ = 0;
};

}  // namespace

uint64_t JsonInput::tokenOfEvent(uint64_t event) {
  rewind();
  MarkingCursor in(*this);
  EventCounter counter(in, event);
  try {
    rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, ThrowingJsonAllocator> reader;
    // With this flag numbers arrive as text through RawNumber, one event each.
    reader.Parse<rapidjson::kParseNumbersAsStringsFlag>(in, counter);
  } catch (const std::bad_alloc&) {
    return in.offset();  // as near as it got
  }
  return counter.found();
}

TextPlace JsonInput::placeOf(uint64_t offset) {
  TextPlace place;
  uint64_t at = 0;  // bytes counted, the byte-order mark not included
  auto count = [&](const char* p, size_t n) {
    // Stops short of the byte at `offset`, whose own place is wanted. For offset 4 in "{\n  x" the
    // line break sets column 1 and the two blanks make it 3. Columns count bytes, so a two-byte
    // UTF-8 character advances them by two.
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
    // At the end of the file or on an error, the place reached so far is returned.
    if (n <= 0) break;
    count(buffer, static_cast<size_t>(n));
  }
  return place;
}

const char* jsonKindName(JsonKind kind) {
  switch (kind) {
    case JsonKind::Null:
      return "null";
    case JsonKind::Bool:
      return "a boolean";
    case JsonKind::Number:
      return "a number";
    case JsonKind::String:
      return "a string";
    case JsonKind::Array:
      return "an array";
    case JsonKind::Object:
      return "an object";
  }
  return "?";
}

std::string shownNumber(std::string_view number) {
  // Keeps a message short whatever the input holds: 40 characters are shown whole, while a number
  // of 60 is cut to its first 24, followed by "... (60 characters)".
  if (number.size() <= 40) return std::string(number);
  return std::string(number.substr(0, 24)) + "... (" + std::to_string(number.size()) +
         " characters)";
}

std::string syntaxErrorText(int code, std::string_view document) {
  switch (static_cast<rapidjson::ParseErrorCode>(code)) {
    case rapidjson::kParseErrorDocumentEmpty:
      return "syntax error: no JSON value in the file";
    case rapidjson::kParseErrorDocumentRootNotSingular:
      // `document` is the noun for the message: "plan" gives "more text after the plan's closing
      // '}'".
      return "syntax error: more text after the " + std::string(document) + "'s closing '}'";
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
      // Not called a syntax error, since such a number is well formed and only its size is
      // refused.
      return "a number beyond the range of a double";
    case rapidjson::kParseErrorNumberMissFraction:
      return "syntax error: a number without digits after its point";
    case rapidjson::kParseErrorNumberMissExponent:
      return "syntax error: a number without digits in its exponent";
    // Also takes kParseErrorTermination, which the reader gives when a handler returns false.
    default:
      return "syntax error";
  }
}

}  // namespace standin::cli
