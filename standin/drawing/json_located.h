// JSON input that knows where it is. The drawing reader, and the reader of
// diff's recordings, are handlers of RapidJSON's event reader (SAX), driven
// by readLocatedJson below: no tree of the file is built, and the text
// is read a piece at a time (json_piece.h). RapidJSON reads every character
// through a cursor (JsonCursor) whose Peek and Take inline to a load and an
// increment: all else waits for the end of the buffer.
//
// The hot pass keeps no places: the handler counts its events, and a fault
// is named by the event it was found in. Only then is the text read again,
// up to that event, by a slower cursor that notes where each token starts,
// and its lines counted (file:line:column, counted from 1, columns in
// bytes). A UTF-8 byte-order mark at the start is skipped and not counted.
#pragma once

#include <rapidjson/reader.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "standin/drawing/json_piece.h"

namespace standin::cli {

struct TextPlace {
  uint64_t line = 1;
  uint64_t column = 1;
};

class JsonInput;
class ProgressLine;

// RapidJSON's stream: a place in JsonInput's buffer. '\0' stands for the end
// of the input; the byte at end_ is always a '\0', so Peek needs no test,
// and Take only one: at the end of the buffer.
class JsonCursor {
 public:
  using Ch = char;
  explicit JsonCursor(JsonInput& in);
  Ch Peek() const { return *pos_; }
  Ch Take() {
    Ch c = *pos_;
    if (++pos_ >= end_) atBufferEnd();
    return c;
  }
  size_t Tell() const { return static_cast<size_t>(offset()); }
  // Blanks between tokens, skipped in place (RapidJSON's SkipWhitespace).
  void skipBlanks() {
    for (char c = *pos_; c == ' ' || c == '\n' || c == '\r' || c == '\t'; c = *pos_)
      if (++pos_ >= end_) atBufferEnd();
  }
  uint64_t offset() const;
  // The unread part of the buffer, for a reader of its own that takes whole
  // tokens from it and then moves the cursor past them (skipTo, at most to
  // restEnd()).
  const char* rest() const { return pos_; }
  const char* restEnd() const { return end_; }
  void skipTo(const char* p) {
    pos_ = p;
    if (pos_ >= end_) atBufferEnd();
  }
  // The reader never writes into its input.
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  size_t PutEnd(Ch*) { return 0; }

 protected:
  void atBufferEnd();
  const char* pos_;
  const char* end_;
  JsonInput* in_;
};

class JsonInput {
 public:
  static constexpr size_t kBufferSize = kJsonPiece;
  // From an open file descriptor of a regular file (not closed here).
  explicit JsonInput(int fd);
  // From a text in memory.
  explicit JsonInput(std::string_view text);
  JsonInput(const JsonInput&) = delete;
  JsonInput& operator=(const JsonInput&) = delete;
  ~JsonInput();

  // Where the token of the handler's `event`th event (counted from 1)
  // starts: the text is read again up to it (numbers as text, as the
  // drawing reader reads them).
  uint64_t tokenOfEvent(uint64_t event);
  // An offset the reader reported, completed to 64 bits from `now`.
  static uint64_t fromReader(size_t offset, uint64_t now);
  // Line and column of an offset: the text is read again from its start.
  TextPlace placeOf(uint64_t offset);

  // True when the cursor has read every byte (a NUL byte stops the reader
  // early).
  bool atEnd(const JsonCursor& c) const {
    return c.offset() == consumed_ + (end_ - begin_) && ended_;
  }
  // A read error's reason, empty when none.
  const std::string& readError() const { return readError_; }
  // Each piece read from the file is reported to `progress` (in bytes), up
  // to the first reading again.
  void reportTo(ProgressLine* progress) { progress_ = progress; }

 private:
  friend class JsonCursor;
  // Back to the first byte (after a byte-order mark).
  void rewind();
  // The cursor has reached the end of the buffer: the next piece is read;
  // false when there is none.
  bool refill();
  uint64_t offsetOf(const char* p) const { return consumed_ + static_cast<uint64_t>(p - begin_); }

  int fd_ = -1;
  std::string text_;  // in memory: the text; from a file: the buffer
  const char* begin_ = nullptr;
  const char* end_ = nullptr;
  uint64_t consumed_ = 0;  // bytes before begin_, a byte-order mark not counted
  uint64_t skipped_ = 0;   // the byte-order mark's length, if there is one
  bool ended_ = false;     // the last piece has been read
  std::string readError_;
  ProgressLine* progress_ = nullptr;
};

inline JsonCursor::JsonCursor(JsonInput& in) : pos_(in.begin_), end_(in.end_), in_(&in) {}
inline uint64_t JsonCursor::offset() const { return in_->offsetOf(pos_); }

// RapidJSON's working stack, through which a too large text or number
// becomes std::bad_alloc instead of a write through a null pointer.
struct ThrowingJsonAllocator {
  static const bool kNeedFree = true;
  void* Malloc(size_t size) {
    if (size == 0) return nullptr;
    void* p = std::malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
  }
  void* Realloc(void* old, size_t, size_t size) {
    if (size == 0) {
      std::free(old);
      return nullptr;
    }
    void* p = std::realloc(old, size);
    if (!p) throw std::bad_alloc();
    return p;
  }
  static void Free(void* p) { std::free(p); }
};

// The kinds of JSON value, as a reader's messages name them ("a string").
enum class JsonKind { Null, Bool, Number, String, Array, Object };
const char* jsonKindName(JsonKind kind);
// A number as a message shows it: a long one is cut.
std::string shownNumber(std::string_view number);

// A value as a reader of located JSON is handed it: a scalar with its
// text, or the kind alone of an object or array that opens where a reader
// takes a scalar.
struct JsonScalar {
  JsonKind kind;
  std::string_view text;  // Number: as written; String: decoded
};

// What every reader of located JSON shares: RapidJSON's handler, each event
// counted (a place is the number of its event until a fault needs it as a
// text position) and handed on to the reader (its scalar, key, startObject,
// endObject, startArray, endArray); and its faults, in the one form
// FILE:LINE:COL: what.
template <typename Reader>
class LocatedJsonEvents {
 public:
  LocatedJsonEvents(JsonInput& in, const std::string& fileName) : in_(in), fileName_(fileName) {}

  bool Null() { return ++event_, self().scalar({JsonKind::Null, {}}); }
  bool Bool(bool) { return ++event_, self().scalar({JsonKind::Bool, {}}); }
  bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
    return ++event_, self().scalar({JsonKind::Number, {s, n}});
  }
  bool String(const char* s, rapidjson::SizeType n, bool) {
    return ++event_, self().scalar({JsonKind::String, {s, n}});
  }
  bool Key(const char* s, rapidjson::SizeType n, bool) { return ++event_, self().key({s, n}); }
  bool StartObject() { return ++event_, self().startObject(); }
  bool EndObject(rapidjson::SizeType) { return ++event_, self().endObject(); }
  bool StartArray() { return ++event_, self().startArray(); }
  bool EndArray(rapidjson::SizeType) { return ++event_, self().endArray(); }
  // Numbers come as raw text only (kParseNumbersAsStringsFlag).
  bool Int(int) { return false; }
  bool Uint(unsigned) { return false; }
  bool Int64(int64_t) { return false; }
  bool Uint64(uint64_t) { return false; }
  bool Double(double) { return false; }

  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  // A fault at an offset of the text.
  bool failAt(uint64_t offset, const std::string& what) {
    TextPlace place = in_.placeOf(offset);
    error_ = fileName_ + ":" + std::to_string(place.line) + ":" + std::to_string(place.column) +
             ": " + what;
    return false;
  }

 protected:
  // A fault in the token of an event.
  bool fail(uint64_t event, const std::string& what) {
    return failAt(in_.tokenOfEvent(event), what);
  }
  uint64_t here() const { return event_; }

  JsonInput& in_;
  const std::string& fileName_;
  std::string error_;
  uint64_t event_ = 0;  // the events so far

 private:
  Reader& self() { return static_cast<Reader&>(*this); }
};

// What a RapidJSON parse error code means, in our words; `document` names
// what the file holds ("drawing", "recording").
std::string syntaxErrorText(int rapidjsonCode, std::string_view document);

// Reads the JSON value of `in` through `cursor` (made on `in`) into
// `handler`, which counts its events and names its own faults through
// failAt(offset, what), failed() and error(). False with *error set on the
// handler's fault, a syntax error, a read error, a NUL byte after the value,
// or memory run out ("<document> too large", at the place reading had got
// to): the reader never throws, and a file of any size or depth ends so.
// UTF-8 is left to the handler, in the texts it keeps (RapidJSON's own
// check would double the time to read a file).
template <typename Handler>
bool readLocatedJson(JsonInput& in, JsonCursor& cursor, Handler& handler,
                     const std::string& fileName, std::string_view document,
                     std::string* error) {
  constexpr unsigned kFlags = rapidjson::kParseNumbersAsStringsFlag;
  // Room set aside, to be given back when the handler has taken the rest:
  // the message about it needs some. Left untouched (no bytes written), it
  // costs a small file nothing.
  std::unique_ptr<char[]> reserve(new char[1 << 20]);
  try {
    rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, ThrowingJsonAllocator> reader;
    rapidjson::ParseResult result = reader.Parse<kFlags>(cursor, handler);
    if (!in.readError().empty()) {
      *error = fileName + ": cannot be read: " + in.readError();
      return false;
    }
    if (handler.failed()) {
      *error = handler.error();
      return false;
    }
    if (result.IsError()) {
      handler.failAt(JsonInput::fromReader(result.Offset(), cursor.offset()),
                     syntaxErrorText(result.Code(), document));
    } else if (!in.atEnd(cursor)) {
      handler.failAt(cursor.offset(), "syntax error: a NUL byte after the " + std::string(document));
    } else {
      return true;
    }
  } catch (const std::bad_alloc&) {
    reserve.reset();
    handler.failAt(cursor.offset(), std::string(document) + " too large");
  }
  *error = handler.error();
  return false;
}

}  // namespace standin::cli

// RapidJSON skips the blanks between tokens through this, a call of its own
// at every token: given here inline.
namespace rapidjson {
template <>
inline void SkipWhitespace(standin::cli::JsonCursor& is) {
  is.skipBlanks();
}
}  // namespace rapidjson
