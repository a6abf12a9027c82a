// Where a script's lines come from: a file, standard input ("-"), or
// anything that reads as a stream (a pipe's path such as /dev/stdin or
// /dev/fd/N, a FIFO, a terminal). The script is opened once and read once: a
// regular file is read ahead for its outputs' checks, then from where it
// began; anything else is read as it comes. A folder or another device is
// refused before anything runs, and a line is read only up to a bound, so
// that no input can make the tool hang on a device or run out of memory on
// one endless line.
#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

namespace standin::cli {

// The longest script line, in bytes, its line end ("\n" or "\r\n") not counted.
constexpr size_t kMaxScriptLine = 64 * 1024;

enum class ScriptKind {
  File,      // a regular file: read ahead, then run
  Stream,    // a pipe or FIFO: each line runs as it comes
  Terminal,  // a person typing: prompts, and the session goes on after a fault
};

class ScriptInput {
 public:
  ScriptInput();
  ~ScriptInput();
  ScriptInput(const ScriptInput&) = delete;
  ScriptInput& operator=(const ScriptInput&) = delete;

  // Opens the script at `path` ("-": standard input); false with *error
  // ("PATH: why") when it is nothing a script can be read from.
  bool open(const std::string& path, std::string* error);
  ScriptKind kind() const { return kind_; }
  int fd() const { return fd_; }
  std::istream& stream() { return *stream_; }
  // A file only: back to where the script began.
  bool rewind(std::string* error);
  // The system's reason when a read failed; empty when none did.
  const std::string& readError() const;

 private:
  class Buffer;
  int fd_ = -1;
  bool owned_ = false;
  long long start_ = 0;
  ScriptKind kind_ = ScriptKind::File;
  std::string path_;
  std::unique_ptr<Buffer> buffer_;
  std::unique_ptr<std::istream> stream_;
};

enum class LineRead { Line, End, TooLong };

// Reads a script's lines, numbered from 1; a byte-order mark at the start
// is skipped.
class ScriptLines {
 public:
  explicit ScriptLines(std::istream& in) : in_(in) {}
  // Reads one line without its "\n" (or "\r\n"); at a line over
  // kMaxScriptLine it stops reading and says so.
  LineRead next(std::string* line);
  size_t number() const { return number_; }

 private:
  std::istream& in_;
  size_t number_ = 0;
};

// A file a script's `save` line names, and where the line names it.
struct PlannedSave {
  std::string path;
  size_t line = 0;
  size_t column = 0;
};

// What a script read ahead holds (script_actions.cpp): the files its
// `save` lines name, read as the line runs reads them, in order (a line
// that does not read is left to be reported when it runs); and the number
// of its last line that runs a command or the about entry (0: none), after
// which no run follows.
struct ScriptAhead {
  std::vector<PlannedSave> saves;
  size_t lastCommandLine = 0;
};
ScriptAhead readAhead(std::istream& script);

}  // namespace standin::cli
