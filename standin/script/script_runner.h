// Runs a script against the stand-in host, one line at a time, and prints
// what each line did (docs/scripts.md). `save` writes the drawing to a
// temporary file of the run's output plan; the caller puts every file in
// place only when the whole script has succeeded.
#pragma once

#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "standin/script/exit_code.h"
#include "standin/script/output_plan.h"
#include "standin/host/host.h"
#include "standin/script/line_editor.h"
#include "standin/script/session_help.h"

namespace standin::cli {

struct LineContext;
struct Token;

class ScriptRunner {
 public:
  ScriptRunner(standin::Host& host, std::string scriptName, std::ostream& out, std::ostream& err,
               bool trace, OutputPlan& outputs);

  // Runs one line (numbered from 1); false when the script must stop there.
  bool runLine(const std::string& line, size_t number);
  // After runLine gave false: whether the script may still go on with its
  // next line (the line was bad, no host rule broke).
  bool mayGoOn() const { return stopCode_ != kExitHostRule; }
  // Where the closing expects line goes (by default with the report).
  void setSummaryStream(std::ostream& summary) { summary_ = &summary; }
  // A person at a terminal: each request the line leaves unanswered is
  // asked for at its own prompt through `editor`, notes on the answers go
  // to `notes`, and a bad line, a failed expect or a broken host rule is
  // reported without ending the session.
  void useTerminal(LineEditor& editor, std::ostream& notes);
  // Whether a host rule broke in a terminal session (which went on).
  bool hostRuleBroken() const { return hostRuleBroken_; }
  // The host rules the script's runs broke, as the host reported them, in
  // order: what a caller judges (the report's text is for a person).
  const std::vector<standin::Violation>& rulesBroken() const { return rulesBroken_; }
  // What each command asked in the session's runs.
  const QuestionBook& questions() const { return questions_; }
  // Called as a command's run (or the about entry) hands control to the
  // module and as it takes it back; `place` begins a report of the run's
  // broken rule ("script.orvel:2:1: host rule broken in BREAK: "), for a
  // watch that sees the module take the process down.
  void watchRuns(std::function<void(const std::string& place)> enter,
                 std::function<void()> leave) {
    enterRun_ = std::move(enter);
    leaveRun_ = std::move(leave);
  }
  // A script read ahead: the number of its last line that runs a command
  // (ScriptAhead), whose run is the last, none following it. Unknown, as
  // for lines read as they come, another may follow every run.
  void setLastCommandLine(size_t number) { lastCommandLine_ = number; }
  // Stops the script at a line that cannot even be read (one too long).
  void refuseLine(size_t number, const std::string& what);
  // Prints the count of expects; returns the exit code so far.
  int finish();
  int exitCode() const;

 private:
  standin::Host& host_;
  std::string scriptName_;
  std::ostream& out_;
  std::ostream& err_;
  std::ostream* summary_;
  LineEditor* editor_ = nullptr;  // a terminal session's
  std::ostream* notes_ = nullptr;
  bool hostRuleBroken_ = false;
  std::vector<standin::Violation> rulesBroken_;
  QuestionBook questions_;
  bool trace_;
  int stopCode_ = kExitOk;
  size_t expectsPassed_ = 0;
  size_t expectsFailed_ = 0;
  OutputPlan& outputs_;
  size_t lastCommandLine_ = ~size_t{0};
  // A line that runs a command (or the about entry): false when the script
  // must stop there.
  bool runCommandLine(LineContext& context, const std::vector<Token>& tokens, size_t number);
  std::function<void(const std::string&)> enterRun_;
  std::function<void()> leaveRun_;
};

}  // namespace standin::cli
