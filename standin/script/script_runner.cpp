#include "standin/script/script_runner.h"

#include <algorithm>

#include "standin/script/answer_words.h"
#include "standin/script/command_word.h"
#include "standin/script/script_file.h"
#include "standin/script/script_line.h"
#include "standin/drawing/shown_text.h"
#include "standin/interface/host_records.h"

namespace standin::cli {

ScriptRunner::ScriptRunner(standin::Host& host, std::string scriptName, std::ostream& out,
                           std::ostream& err, bool trace, OutputPlan& outputs)
    : host_(host),
      scriptName_(std::move(scriptName)),
      out_(out),
      err_(err),
      summary_(&out),
      trace_(trace),
      outputs_(outputs) {}

void ScriptRunner::useTerminal(LineEditor& editor, std::ostream& notes) {
  editor_ = &editor;
  notes_ = &notes;
}

namespace {

// What Tab offers at a request of this kind: the names a text request may
// want (layers, variables), and the words of the answers it takes.
std::vector<std::string> wordsForRequest(const standin::Host& host, int32_t kind) {
  std::vector<std::string> words = offeredAnswerWords(kind);
  if (kind == standin::xp::kAskText) {
    for (const standin::LayerSpec& layer : host.layers()) words.push_back(showText(layer.name));
    for (const auto& [name, value] : host.variables()) words.push_back(showText(name));
  }
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return words;
}


// A broken run as its report shows it: the rules by name, then each with its
// message and detail, a line each.
std::string brokenRulesText(const std::vector<standin::Violation>& broken) {
  std::string names;
  std::vector<standin::Rule> named;
  for (const standin::Violation& v : broken)
    if (std::find(named.begin(), named.end(), v.rule) == named.end()) {
      named.push_back(v.rule);
      names += (names.empty() ? "" : ", ") + std::string(standin::ruleName(v.rule));
    }
  std::string text = names;
  for (const standin::Violation& v : broken)
    text += "\n" + std::string(v.message()) + (v.detail.empty() ? "" : ": " + v.detail);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

bool ScriptRunner::runCommandLine(LineContext& context, const std::vector<Token>& tokens,
                                  size_t number) {
  std::vector<standin::Violation> broken;
  const std::string place = scriptName_ + ":" + std::to_string(number) + ":" +
                            std::to_string(tokens[0].column) + ": host rule broken in " +
                            commandWord(tokens[0].text) + ": ";
  host_.options.anotherRunMayFollow = number < lastCommandLine_;
  if (enterRun_) enterRun_(place);
  RunOutcome outcome;
  try {
    outcome = runCommand(context, tokens, &broken);
  } catch (...) {
    if (leaveRun_) leaveRun_();
    throw;
  }
  if (leaveRun_) leaveRun_();
  if (outcome != RunOutcome::HostRuleBroken) return true;
  out_.flush();
  err_ << place << brokenRulesText(broken) << "\n";
  rulesBroken_.insert(rulesBroken_.end(), broken.begin(), broken.end());
  // At a terminal the drawing stays as the run left it, and the session
  // goes on; it ends with the exit code of a broken rule.
  if (editor_) {
    hostRuleBroken_ = true;
    return true;
  }
  stopCode_ = kExitHostRule;
  return false;
}

bool runsCommand(const std::vector<Token>& tokens) {
  // A quoted first word names a command of any name.
  const Token& first = tokens[0];
  return first.quoted || isCommandWord(first.text) || first.text == "about";
}

bool ScriptRunner::runLine(const std::string& line, size_t number) {
  out_.flush();
  // Every message names its place, file:line:column, and shows the bytes
  // that cannot be seen (a byte-order mark, a NUL) escaped.
  auto report = [&](size_t column, const std::string& what) {
    out_.flush();
    err_ << visibleBytes(scriptName_) << ":" << number << ":" << column << ": "
         << visibleBytes(what) << "\n";
  };
  // At a terminal a bad line changes nothing and the session goes on.
  auto badLine = [&]() {
    if (editor_) return true;
    stopCode_ = kExitBadInput;
    return false;
  };
  TokenizedLine tokenized;
  std::string error;
  size_t errorColumn = 1;
  if (!tokenizeLine(line, &tokenized, &error, &errorColumn)) {
    report(errorColumn, error);
    return badLine();
  }
  const std::vector<Token>& tokens = tokenized.tokens;
  if (tokens.empty()) return true;
  LineContext context{host_, out_, trace_, outputs_, {}};
  if (editor_) {
    // A request the line leaves unanswered is asked for at its own prompt.
    context.ask.notes = notes_;
    context.questions = &questions_;
    context.ask.read = [this](const std::string& prompt, int32_t kind, std::string* typed) {
      out_.flush();
      editor_->offerWords(wordsForRequest(host_, kind));
      switch (editor_->read(visibleBytes(prompt), typed, LineEditor::Escape::Interrupts)) {
        case Typed::Line:
          return Asked::Typed;
        case Typed::Interrupted:
          return Asked::Cancelled;
        case Typed::End:
        case Typed::TooLong:
          break;
      }
      return Asked::End;
    };
  }
  try {
    const std::string& word = tokens[0].quoted ? std::string() : tokens[0].text;
    if (word == "expect") {
      std::string failure = checkExpect(context, tokens);
      if (failure.empty()) {
        ++expectsPassed_;
      } else {
        ++expectsFailed_;
        report(tokens[0].column, "expect failed: " + failure);
      }
      return true;
    }
    // Out before the line runs, and what it wrote once the next begins: a
    // module that takes the process down leaves every line up to its own.
    // At a terminal the line stands on the screen as it was typed.
    if (!editor_) out_ << "> " << visibleBytes(tokenized.code) << std::endl;
    if (runsCommand(tokens)) {
      if (word != "about") {
        std::vector<std::string> names = host_.commandNames();
        if (std::find(names.begin(), names.end(), tokens[0].text) == names.end())
          throw BadLine{"the plug-in has no command " + commandWord(tokens[0].text),
                        tokens[0].column};
      }
      return runCommandLine(context, tokens, number);
    }
    runAction(context, tokens);
    return true;
  } catch (const BadLine& bad) {
    report(bad.column == 0 ? tokenized.endColumn : bad.column, bad.what);
    return badLine();
  }
}

void ScriptRunner::refuseLine(size_t number, const std::string& what) {
  out_.flush();
  err_ << visibleBytes(scriptName_) << ":" << number << ":1: " << what << "\n";
  stopCode_ = kExitBadInput;
}

int ScriptRunner::exitCode() const {
  if (stopCode_ != kExitOk) return stopCode_;
  if (hostRuleBroken_) return kExitHostRule;
  return expectsFailed_ ? kExitExpectFailed : kExitOk;
}

int ScriptRunner::finish() {
  // Always the same line, also when the script stopped early or has no
  // expects, so that a reader (or a program) finds it at the end.
  *summary_ << "expects: " << expectsPassed_ << " passed, " << expectsFailed_ << " failed\n";
  return exitCode();
}

}  // namespace standin::cli
