// JSON input that knows where it is. The drawing reader is a handler of
// RapidJSON's event reader (SAX): no tree of the file is built, and the text
// is read through a small buffer. This stream feeds the reader and keeps the
// line and column of the token that the reader is on, so that a fault found
// in a value, a key or the syntax is named as file:line:column (counted from
// 1, columns in bytes). A UTF-8 byte-order mark at the start is skipped and
// not counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvel_cli {

struct TextPlace {
  uint64_t line = 1;
  uint64_t column = 1;
};

class JsonInput {
 public:
  using Ch = char;  // RapidJSON's stream concept

  // From an open file descriptor, read to its end (not closed here).
  explicit JsonInput(int fd);
  // From a text in memory.
  explicit JsonInput(std::string_view text);
  JsonInput(const JsonInput&) = delete;
  JsonInput& operator=(const JsonInput&) = delete;
  ~JsonInput();

  // RapidJSON reads these; '\0' stands for the end of the input.
  Ch Peek() {
    if (pos_ == end_ && !refill()) return '\0';
    return *pos_;
  }
  Ch Take() {
    if (pos_ == end_ && !refill()) return '\0';
    Ch c = *pos_++;
    if (c == '\n') {
      ++line_;
      lineStart_ = offset();
    } else if (marking_ && c != ' ' && c != '\t' && c != '\r' && c != ',' && c != ':') {
      // The first character after the last event that is no blank or
      // separator starts the next token.
      marking_ = false;
      tokenOffset_ = offset() - 1;
      tokenPlace_ = {line_, tokenOffset_ - lineStart_ + 1};
    }
    return c;
  }
  size_t Tell() const { return static_cast<size_t>(offset()); }
  // The reader never writes into its input.
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  size_t PutEnd(Ch*) { return 0; }

  // Called after every event: the next token's place is then recorded.
  void markNextToken() { marking_ = true; }
  // Where the token of the last event starts.
  TextPlace tokenPlace() const { return tokenPlace_; }
  // The place of an offset the reader reported: on the present line, or the
  // token's start.
  TextPlace placeOf(size_t offset) const;
  TextPlace here() const { return {line_, offset() - lineStart_ + 1}; }

  // True when every byte has been read (a NUL byte stops the reader early).
  bool atEnd() { return Peek() == '\0' && pos_ == end_; }
  // A read error's reason, empty when none.
  const std::string& readError() const { return readError_; }

 private:
  uint64_t offset() const { return consumed_ + static_cast<uint64_t>(pos_ - begin_); }
  bool refill();

  int fd_ = -1;
  char* buffer_ = nullptr;
  const char* begin_ = nullptr;
  const char* pos_ = nullptr;
  const char* end_ = nullptr;
  uint64_t consumed_ = 0;  // bytes before begin_, the byte-order mark not counted
  bool started_ = false;
  uint64_t line_ = 1;
  uint64_t lineStart_ = 0;
  bool marking_ = true;
  uint64_t tokenOffset_ = 0;
  TextPlace tokenPlace_;
  std::string readError_;
};

// What a RapidJSON parse error code means, in our words.
const char* syntaxErrorText(int rapidjsonCode);

}  // namespace orvel_cli
