// What a worker of the validator tells the validator, as it happens: which
// part it is checking (a unit: "load and unload", "about" or a command),
// each run as it begins, each answer as it is made, each script line, each
// rule broken, and that it finished. Sent as it happens, so that a module
// that takes its process down (a crash, an exit, a run that never returns)
// still leaves the validator the command, the run and the script up to
// that point. The same events travel in memory (--in-process) or, encoded
// as records, through a pipe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace standin::cli {

enum class EventKind : uint8_t {
  Unit = 1,    // text: the unit the events that follow belong to
  Name,        // text: a command the module registered, in handler order
  Block,       // number: 1 with an about entry; text: what is wrong with the block
  Listed,      // number: the names in the list, with a handler or not
  AboutShown,  // text: the about entry's first line
  RunBegins,   // number: the run, from 1
  Answer,      // text: the words of an answer, in a script
  Line,        // text: a script line of the replay
  RunEnds,     // the run's own script line is complete
  Violation,   // number: the rule (its index in the list); text: the detail
  Crash,       // text: the fault as the worker saw it (sent by its fault handler)
  LoadFailed,  // text: why the module cannot be loaded
  World,       // number: the world's index (check_worlds.h); its runs start afresh on its drawing
  Tried,       // number: what a run tried (Tried below)
  Done,        // the worker finished its part
  OwnFailure,  // text: the validator's own failure in the worker (no thread for the runs)
  Began,       // the worker is under way: a child that ends before it failed on its own
               // (its command line, its start), never by the module, which it has not loaded
};
constexpr EventKind kLastEventKind = EventKind::Began;

// What a run tried, as a Tried event's number: what in the top byte, its
// value in the other three.
enum class TriedWhat : uint8_t {
  Timing = 1,    // 0 after return, 1 from inside ReqData
  Asked,         // a request's kind (0xffffff: the colour dialog)
  CancelAt,      // the request cancelled, from 1
  CancelAgain,   // a request after a cancel cancelled too
  RecordsMoved,  // 1 at the run's start, 2 also at each request
};
constexpr uint32_t triedNumber(TriedWhat what, uint32_t value) {
  return static_cast<uint32_t>(what) << 24 | (value & 0xffffffu);
}

struct Event {
  EventKind kind;
  uint32_t number = 0;
  std::string text;
};

// Where a worker sends its events. flush() is called before the module is
// given control again: what was sent must then be out of the process.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void send(const Event& e) = 0;
  virtual void flush() {}
};

// Events as bytes: a kind byte, the number and the text's length as 32-bit
// little-endian words, then the text.
constexpr size_t kEventHead = 9;
void encodeEvent(const Event& e, std::string* out);

// Takes bytes as they come and hands out each whole event.
class EventDecoder {
 public:
  void take(const char* data, size_t n) { pending_.append(data, n); }
  // The next whole event; false when none is complete. A record that no
  // worker writes (an unknown kind) sets broken().
  bool next(Event* e);
  bool broken() const { return broken_; }

 private:
  std::string pending_;
  size_t at_ = 0;
  bool broken_ = false;
};

// A sink that encodes into a buffer and writes it out at each flush through
// the given procedure (a pipe's write end, in the worker).
class StreamSink : public EventSink {
 public:
  using Writer = bool (*)(intptr_t channel, const char* data, size_t n);
  StreamSink(Writer write, intptr_t channel) : write_(write), channel_(channel) {}
  void send(const Event& e) override { encodeEvent(e, &buffer_); }
  void flush() override;

 private:
  Writer write_;
  intptr_t channel_;
  std::string buffer_;
};

}  // namespace standin::cli
