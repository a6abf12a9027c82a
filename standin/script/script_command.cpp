// A command line: the command's name, then the answers to its requests in
// order. The host asks, the answers given here are what the user typed; the
// tool then shows each prompt as the host showed it, with its answer, and
// what the run changed.
#include <algorithm>
#include <cstring>
#include <optional>

#include "standin/drawing/change_report.h"
#include "standin/drawing/float_text.h"
#include "standin/script/answer_words.h"
#include "standin/script/script_line.h"
#include "standin/drawing/shown_text.h"
#include "standin/interface/host_records.h"
#include "standin/model/request_kinds.h"

namespace standin::cli {

namespace {

int32_t requestKind(const standin::RequestSeen& request) {
  int32_t kind;
  std::memcpy(&kind, request.bytes.data() + standin::xp::request::kKind, sizeof kind);
  return kind;
}

std::string answerCount(size_t n) { return counted(n, "answer", "answers"); }

// A line that gives more answers than its command took: refused, with
// the run it made put back.
BadLine tooManyAnswers(const std::string& name, const std::vector<ScriptedAnswer>& given,
                       size_t taken) {
  bool afterCancel = taken > 0 && given[taken - 1].answer.kind == standin::Answer::Kind::Cancel;
  return {name + " takes " + answerCount(taken) + ", the line gives " +
              std::to_string(given.size()) + (afterCancel ? " (nothing may follow a cancel)" : "") +
              ": nothing changed",
          given[taken].column};
}

// Says which answer of the line did not suit the request it met, or that
// the command asked for more answers than the line gives, or took fewer:
// as the host paired the answers with the requests and dialogs they met.
BadLine describeScriptFault(const std::string& name, const std::vector<ScriptedAnswer>& given,
                            const standin::RunReport& report) {
  for (const standin::Violation& v : report.violations) {
    if (v.rule != standin::Rule::AnswerUnsuited || !v.answer || *v.answer >= given.size()) continue;
    const ScriptedAnswer& a = given[*v.answer];
    const standin::AnswerMet& met = report.answers[*v.answer];
    std::string at =
        "answer " + std::to_string(*v.answer + 1) + " (" + a.shown + ") does not suit ";
    if (met.colorDialog)
      return {at + "GetColorNr, the colour dialog, which takes " + colorDialogWords(), a.column};
    if (!met.request || *met.request >= report.requests.size()) continue;
    const standin::RequestSeen& seen = report.requests[*met.request];
    return {at + "the request " + showText(seen.shown) + ", which asks for " +
                standin::requestWords(requestKind(seen)) +
                (v.why.empty() ? "" : " (" + a.shown + ": " + v.why + ")"),
            a.column};
  }
  const size_t taken = report.answersTaken();
  if (taken < report.answers.size())  // a request met no answer
    return {name + " asked for more than the " + answerCount(given.size()) + " of the line"};
  if (taken < given.size()) return tooManyAnswers(name, given, taken);
  return {name + " asked for " + answerCount(taken) + ", the line gives " +
          answerCount(given.size())};
}

// The prompt a request showed, as the terminal shows it again.
std::string promptOf(int32_t kind, const standin::RequestSeen* seen) {
  if (kind == standin::Host::kColorDialog) return "GetColorNr (" + colorDialogWords() + "): ";
  if (seen == nullptr) return "[request] ";
  return kind == standin::xp::kAskSelection && seen->shown.empty() ? "[selection] " : seen->shown;
}

// One answer typed at a request's prompt; none, with *why, when it is no
// answer this request takes.
std::optional<ScriptedAnswer> typedAnswer(standin::Host& host, const std::string& typed,
                                          int32_t kind, const standin::RequestSeen* seen,
                                          std::string* why) {
  TokenizedLine line;
  size_t column = 0;
  if (!tokenizeLine(typed, &line, why, &column)) return std::nullopt;
  if (line.tokens.empty()) {
    std::optional<ScriptedAnswer> entered = enterAnswer(host, kind, seen);
    if (!entered) *why = "this request offers nothing for Enter: type an answer, or Ctrl-C";
    return entered;
  }
  size_t i = 0;
  ScriptedAnswer answer;
  try {
    answer = readAnswer(host, line.tokens, i);
  } catch (const BadLine& bad) {
    *why = bad.what;
    return std::nullopt;
  }
  if (i < line.tokens.size()) {
    *why = "one answer at a time: \"" + line.tokens[i].text + "\" is one too many";
    return std::nullopt;
  }
  *why = whyUnsuited(kind, answer.answer);
  if (!why->empty()) return std::nullopt;
  return answer;
}

// A run at a terminal: each request is answered when the command makes it,
// by the line's next answer, else at its own prompt, asked again until the
// answer suits; Ctrl-C there cancels the request.
standin::RunReport runAsking(LineContext& context, const std::string& name,
                             const std::vector<ScriptedAnswer>& given) {
  std::ostream& notes = *context.ask.notes;
  size_t taken = 0;  // the line's answers used
  auto source = [&](int32_t kind, const standin::RequestSeen* seen) {
    std::string prompt = promptOf(kind, seen);
    if (taken < given.size()) {
      const ScriptedAnswer& a = given[taken++];
      std::string why = whyUnsuited(kind, a.answer);
      if (why.empty()) {
        context.out << "  " << prompt << a.shown << std::endl;
        return a.answer;
      }
      context.out.flush();
      notes << "answer " << taken << " (" << a.shown << ") does not suit the request "
            << showText(prompt) << ": " << why << "; asked again\n";
    }
    while (true) {
      context.out.flush();
      std::string typed, why;
      Asked asked = context.ask.read(prompt, kind, &typed);
      if (asked != Asked::Typed) {
        notes << "  (cancelled)\n";
        return standin::Answer::cancel();
      }
      std::optional<ScriptedAnswer> a = typedAnswer(context.host, typed, kind, seen, &why);
      if (a) {
        if (a->shown.rfind("(Enter", 0) == 0) notes << "  " << a->shown << "\n";
        return a->answer;
      }
      notes << "  " << visibleBytes(why) << ": asked again\n";
    }
  };
  return context.host.runAsking(name, source);
}

// Each prompt with the answer given to it, as the host paired them: a
// request's prompt, or the colour dialog; then each request that met no
// answer.
void showAnswers(std::ostream& out, const std::vector<ScriptedAnswer>& answers,
                 const standin::RunReport& report) {
  std::vector<bool> answered(report.requests.size());
  for (size_t k = 0; k < report.answers.size() && k < answers.size(); ++k) {
    const standin::AnswerMet& met = report.answers[k];
    if (met.outcome == standin::AnswerMet::Outcome::Missing) break;
    if (met.colorDialog) {
      out << "  GetColorNr: " << answers[k].shown << "\n";
    } else if (met.request && *met.request < report.requests.size()) {
      const standin::RequestSeen& seen = report.requests[*met.request];
      out << "  " << promptOf(requestKind(seen), &seen) << answers[k].shown << "\n";
      answered[*met.request] = true;
    }
  }
  for (size_t r = 0; r < report.requests.size(); ++r)
    if (!answered[r]) out << "  " << report.requests[r].shown << "(no answer)\n";
}

// The host's restore point for one line's run: restored when the line is
// refused, else dropped, whatever ends the line.
class RestorePoint {
 public:
  RestorePoint(standin::Host& host, bool set) : host_(set ? &host : nullptr) {
    if (host_) host_->setRestorePoint();
  }
  ~RestorePoint() {
    if (host_) host_->dropRestorePoint();
  }
  RestorePoint(const RestorePoint&) = delete;
  RestorePoint& operator=(const RestorePoint&) = delete;
  void restore() {
    if (host_) host_->restore();
    host_ = nullptr;
  }

 private:
  standin::Host* host_;
};

// One line per call, its words as what they stand for where the host said
// (the host describes the calls of the tool's runs), else in hex.
void printTrace(std::ostream& out, const std::vector<standin::TraceCall>& trace) {
  for (const standin::TraceCall& call : trace) {
    std::string line = "  | " + std::string(call.depth * 2, ' ') + call.op + "(";
    for (size_t k = 0; k < call.args.size(); ++k) {
      bool described = k < call.argText.size() && !call.argText[k].empty();
      line += (k ? ", " : "") + (described ? call.argText[k] : hex(call.args[k]));
    }
    out << line << ") = " << (call.resultText.empty() ? hex(call.result) : call.resultText) << "\n";
  }
}

}  // namespace

RunOutcome runCommand(LineContext& context, const std::vector<Token>& tokens,
                      std::vector<standin::Violation>* broken) {
  const std::string& name = tokens[0].text;
  std::vector<ScriptedAnswer> answers;
  // The about entry asks nothing: like undo, it takes no more words. A
  // command named "about" is run by the quoted form.
  const bool aboutEntry = name == "about" && !tokens[0].quoted;
  if (aboutEntry) noMoreWords(tokens, 1);
  for (size_t i = 1; i < tokens.size();) {
    size_t column = tokens[i].column;
    answers.push_back(readAnswer(context.host, tokens, i));
    answers.back().column = column;
  }
  // A run that the line's answers may yet make a bad line can be put back:
  // one answer too many, one too few, or one that does not suit. At a
  // terminal a line without answers asks at prompts, and cannot be.
  const bool mayBeRefused = !aboutEntry && (!context.ask.read || !answers.empty());
  RestorePoint point(context.host, mayBeRefused);
  HostState before = markState(context.host);
  // A run that ends in a fault is not reported: its mark goes all the same.
  struct DropMark {
    standin::Host& host;
    ~DropMark() { host.dropEntityMark(); }
  } dropMark{context.host};
  standin::RunReport report;
  if (aboutEntry) {
    // The about entry is no command, but it runs like one and keeps the same rules.
    report = context.host.runAbout();
  } else if (context.ask.read) {
    report = runAsking(context, name, answers);
  } else {
    std::vector<standin::Answer> plain;
    for (const ScriptedAnswer& a : answers) plain.push_back(a.answer);
    report = context.host.run(name, plain);
  }
  if (!context.ask.read) showAnswers(context.out, answers, report);
  if (context.questions && !aboutEntry) noteQuestions(*context.questions, report);
  if (context.trace) printTrace(context.out, report.trace);
  // A run broken only by its answers is a bad line of the script (exit 2),
  // and changes nothing: the host is put back as it was before it. A
  // plug-in's break is a broken host rule (exit 3), the drawing as it left it.
  bool scriptFault = !report.ok();
  for (const standin::Violation& v : report.violations)
    scriptFault = scriptFault && standin::ruleFault(v.rule) == standin::Fault::Script;
  if (scriptFault) {
    point.restore();
    throw describeScriptFault(name, answers, report);
  }
  if (!report.ok()) {
    *broken = std::move(report.violations);
    return RunOutcome::HostRuleBroken;
  }
  // At a terminal the host asks for what the line leaves unanswered, and
  // finds none left over: the runner tells.
  if (context.ask.read && report.answersTaken() < answers.size()) {
    point.restore();
    throw tooManyAnswers(name, answers, report.answersTaken());
  }
  for (const std::string& line : describeChanges(before, context.host)) context.out << line << "\n";
  return RunOutcome::Done;
}

}  // namespace standin::cli
