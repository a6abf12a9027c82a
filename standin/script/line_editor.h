// The lines a person types at a terminal: the command lines of a session and
// the answers to its requests. Natively they are read through libedit, with
// its editing keys, a history kept between sessions in the user's state
// folder, and Tab completing the words the session offers; Ctrl-C ends the
// line being read as interrupted instead of stopping the tool. The terminal
// is read as UTF-8, as a script is. Where there is
// no libedit (the Windows tool, whose console edits a line itself) the lines
// are read from the stream as they come, and Ctrl-C stops the tool.
#pragma once

#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace standin::cli {

enum class Typed {
  Line,         // a line, in *line
  Interrupted,  // Ctrl-C (or Esc, where it cancels): what was typed (in *line) is dropped
  End,          // Ctrl-D on an empty line, or the end of input
  TooLong,      // a line over kMaxScriptLine, dropped
};

class LineEditor {
 public:
  // Reads the terminal at standard input; prompts go to standard error.
  // `fallback` is the stream read where there is no libedit.
  explicit LineEditor(std::istream& fallback);
  ~LineEditor();
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  // Whether Ctrl-C reaches read() as Typed::Interrupted.
  static bool catchesInterrupt();

  // What a lone Esc does: begin a key's sequence (an arrow key's, or Esc b
  // for a word back), as the editor's keys have it; or, at a request,
  // cancel as Ctrl-C does, when no further byte comes within kEscapeWait
  // (a terminal sends a key's sequence at once).
  enum class Escape { Prefix, Interrupts };
  static constexpr int kEscapeWaitMs = 100;
  // Shows `prompt` and reads one line without its line end.
  Typed read(const std::string& prompt, std::string* line, Escape escape = Escape::Prefix);
  // What Tab completes at the next read: a word typed is completed to the
  // one of these it begins, or to as much as they have in common (Tab
  // again lists them). A word given in quotes ("ROOF") also completes
  // what was typed without its opening quote.
  void offerWords(std::vector<std::string> words);
  // Keeps a command line in the history, which is written to its file at
  // once: a session stopped from outside keeps what was typed.
  void remember(const std::string& line);

  // The history's file: $XDG_STATE_HOME/orvel/history, else
  // $HOME/.local/state/orvel/history; empty when neither is set.
  static std::string historyPath();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace standin::cli
