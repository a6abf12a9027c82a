// JSON input that knows where it is. The drawing reader is a handler of
// RapidJSON's event reader (SAX): no tree of the file is built, and the text
// is read through a buffer of 256 KiB. RapidJSON reads every character
// through Peek and Take, which must inline to a load and an increment: all
// else waits for the end of the buffer. A fault found in a value, a key or
// the syntax is named as file:line:column (counted from 1, columns in bytes):
// each event only notes where the reader stood, and the next token's start
// is looked for from there when a place is asked for (or before the buffer
// is refilled); lines are counted only for a fault, by reading the text
// again. A UTF-8 byte-order mark at the start is skipped and not counted.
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

  // From an open file descriptor of a regular file (not closed here).
  explicit JsonInput(int fd);
  // From a text in memory.
  explicit JsonInput(std::string_view text);
  JsonInput(const JsonInput&) = delete;
  JsonInput& operator=(const JsonInput&) = delete;
  ~JsonInput();

  // RapidJSON reads through these; '\0' stands for the end of the input.
  // The byte at end_ is always a '\0', so Peek needs no test, and Take only
  // one: at the end of the buffer.
  Ch Peek() const { return *pos_; }
  Ch Take() {
    Ch c = *pos_;
    if (++pos_ >= end_) atBufferEnd();
    return c;
  }
  size_t Tell() const { return static_cast<size_t>(offset()); }
  // The reader never writes into its input.
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  size_t PutEnd(Ch*) { return 0; }

  // Called after every event: the next token starts at the first character
  // from here on that is no blank or separator.
  void markNextToken() {
    mark_ = pos_;
    markPending_ = true;
  }
  // Where the present token starts (the one after the last mark).
  uint64_t tokenOffset() const {
    if (markPending_) resolveMark(pos_, false);
    return tokenOffset_;
  }
  uint64_t here() const { return offset(); }
  // An offset the reader reported, completed to 64 bits from the present one.
  uint64_t fromReader(size_t offset) const;
  // Line and column of an offset. Lines are counted only when a fault needs
  // them: the text is read again from its start.
  TextPlace placeOf(uint64_t offset);

  // True when every byte has been read (a NUL byte stops the reader early).
  bool atEnd() const { return pos_ == end_; }
  // A read error's reason, empty when none.
  const std::string& readError() const { return readError_; }

 private:
  uint64_t offset() const { return consumed_ + static_cast<uint64_t>(pos_ - begin_); }
  void refill();
  void atBufferEnd();
  // Looks for the token's start in [mark_, upTo); when there is none, it
  // starts at upTo, unless it may start later (in the next buffer).
  void resolveMark(const char* upTo, bool orLater) const;

  int fd_ = -1;
  std::string text_;  // in memory: the text; from a file: the buffer
  const char* begin_ = nullptr;
  const char* pos_ = nullptr;
  const char* end_ = nullptr;
  uint64_t consumed_ = 0;  // bytes before begin_, a byte-order mark not counted
  uint64_t skipped_ = 0;   // the byte-order mark's length, if there is one
  mutable const char* mark_ = nullptr;
  mutable bool markPending_ = true;
  mutable uint64_t tokenOffset_ = 0;
  std::string readError_;
};

// What a RapidJSON parse error code means, in our words.
const char* syntaxErrorText(int rapidjsonCode);

}  // namespace orvel_cli
