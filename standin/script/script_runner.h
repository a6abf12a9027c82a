// Runs a script against the stand-in host, one line at a time, and prints
// what each line did (docs/scripts.md). `save` writes the drawing to a
// temporary file of the run's output plan; the caller puts every file in
// place only when the whole script has succeeded.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "standin/script/exit_code.h"
#include "standin/script/output_plan.h"
#include "standin/host/host.h"

namespace standin::cli {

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
  // A person at a terminal: each line is prompted for on `prompts`, a
  // missing answer is asked for there and read from `answers`, and a bad
  // line is reported without failing the session.
  void useTerminal(std::ostream& prompts, std::istream& answers);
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
  std::ostream* prompts_ = nullptr;  // a terminal session's
  std::istream* answers_ = nullptr;
  bool trace_;
  int stopCode_ = kExitOk;
  size_t expectsPassed_ = 0;
  size_t expectsFailed_ = 0;
  OutputPlan& outputs_;
};

}  // namespace standin::cli
