/*
 * Runs a script line by line and turns the outcome into an exit code. A line is split into tokens,
 * and its first word picks an expect check, a plug-in command or an action. A bad line or a broken
 * host rule sets stopCode_ and returns false to end the run, while a failed expect is only counted
 * and the script goes on. finish() comes last: it prints the counts and gives the code.
 */
#include "standin/cli/script/script_runner.h"

#include <algorithm>

#include "standin/cli/script/script_line.h"

namespace orvel_cli {

ScriptRunner::ScriptRunner(standin::Host& host, std::string scriptName, std::ostream& out,
                           std::ostream& err, bool trace, OutputPlan& outputs)
    : host_(host),
      scriptName_(std::move(scriptName)),
      out_(out),
      err_(err),
      trace_(trace),
      outputs_(outputs) {}

namespace {
bool isCommandName(const std::string& word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}
}  // namespace

bool ScriptRunner::runLine(const std::string& line, size_t number) {
  std::string where = scriptName_ + ":" + std::to_string(number) + ": ";
  TokenizedLine tokenized;
  std::string error;
  if (!tokenizeLine(line, &tokenized, &error)) {
    err_ << where << error << "\n";
    stopCode_ = kExitBadInput;
    return false;
  }
  const std::vector<Token>& tokens = tokenized.tokens;
  if (tokens.empty()) return true;
  LineContext context{host_, out_, trace_, outputs_};
  try {
    // A quoted first word is taken as empty, so "expect" in quotes is no keyword and the line goes
    // to runAction.
    const std::string& word = tokens[0].quoted ? std::string() : tokens[0].text;
    if (word == "expect") {
      std::string failure = checkExpect(context, tokens);
      if (failure.empty()) {
        ++expectsPassed_;
      } else {
        ++expectsFailed_;
        // Flushed first, so that the error comes after the output it belongs to where both streams
        // share a terminal.
        out_.flush();
        err_ << where << "expect failed: " << failure << "\n";
      }
      return true;
    }
    out_ << "> " << tokenized.code << "\n";
    if (isCommandName(word) || word == "about") {
      if (word != "about") {
        // A capital word the plug-in does not list is a bad line and ends the run; about needs no
        // entry there.
        std::vector<std::string> names = host_.commandNames();
        if (std::find(names.begin(), names.end(), word) == names.end())
          throw BadLine{"the plug-in has no command " + word};
      }
      std::string violation;
      if (runCommand(context, tokens, &violation) == RunOutcome::HostRuleBroken) {
        out_.flush();
        err_ << where << "host rule broken in " << word << ":\n" << violation << "\n";
        stopCode_ = kExitHostRule;
        return false;
      }
      return true;
    }
    runAction(context, tokens);
    return true;
  } catch (const BadLine& bad) {
    out_.flush();
    err_ << where << bad.what << "\n";
    stopCode_ = kExitBadInput;
    return false;
  }
}

int ScriptRunner::exitCode() const {
  // A stop outranks failed expects: with both, the stop's code is the one returned.
  if (stopCode_ != kExitOk) return stopCode_;
  return expectsFailed_ ? kExitExpectFailed : kExitOk;
}

int ScriptRunner::finish() {
  if (stopCode_ == kExitOk && expectsPassed_ + expectsFailed_ > 0) {
    out_ << "expects: " << expectsPassed_ << " passed";
    if (expectsFailed_) out_ << ", " << expectsFailed_ << " failed";
    out_ << "\n";
  }
  return exitCode();
}

}  // namespace orvel_cli
