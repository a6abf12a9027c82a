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
#include "standin/script/trial_run.h"
#include "standin/drawing/shown_text.h"
#include "standin/interface/host_records.h"
#include "standin/model/request_kinds.h"
#include "standin/model/typed_number.h"

namespace standin::cli {

namespace {

int32_t requestKind(const standin::RequestSeen& request) {
  int32_t kind;
  std::memcpy(&kind, request.bytes.data() + standin::xp::request::kKind, sizeof kind);
  return kind;
}

std::string answerCount(size_t n) { return counted(n, "answer", "answers"); }

// Says which answer of the line did not suit (the host names it in its
// violation), or how many answers were missing or left over. The host took
// the answers in order, one for each ReqData and each GetColorNr call.
BadLine describeScriptFault(const std::string& name, const std::vector<ScriptedAnswer>& given,
                            const standin::RunReport& report) {
  using K = standin::Answer::Kind;
  for (const standin::Violation& v : report.violations) {
    if (v.rule != standin::Rule::AnswerUnsuited || !v.answer || *v.answer >= given.size()) continue;
    const ScriptedAnswer& a = given[*v.answer];
    std::string at =
        "answer " + std::to_string(*v.answer + 1) + " (" + a.shown + ") does not suit ";
    if (!v.request)
      return {at + "GetColorNr, the colour dialog, which takes color N [curColor=N] or cancel",
              a.column};
    if (*v.request >= report.requests.size()) continue;
    const standin::RequestSeen& seen = report.requests[*v.request];
    return {at + "the request " + showText(seen.shown) + ", which asks for " +
                standin::requestWords(requestKind(seen)) +
                (v.why.empty() ? "" : " (" + a.shown + ": " + v.why + ")"),
            a.column};
  }
  size_t taken = 0;
  for (const standin::TraceCall& call : report.trace)
    if (taken < given.size() && (call.op == "ReqData" || call.op == "GetColorNr")) ++taken;
  for (const standin::Violation& v : report.violations)
    if (v.rule == standin::Rule::TooFewAnswers)
      return {name + " asked for more than the " + answerCount(given.size()) + " of the line"};
  if (taken >= given.size())
    return {name + " asked for " + answerCount(taken) + ", the line gives " +
            answerCount(given.size())};
  bool afterCancel = taken > 0 && given[taken - 1].answer.kind == K::Cancel;
  return {name + " asked for " + answerCount(taken) + ", the line gives " +
              std::to_string(given.size()) + (afterCancel ? " (nothing may follow a cancel)" : ""),
          given[taken].column};
}

// The prompt a request showed, as the terminal shows it again.
std::string promptOf(int32_t kind, const standin::RequestSeen* seen) {
  if (kind == standin::Host::kColorDialog) return "GetColorNr (color N [curColor=N] or cancel): ";
  if (seen == nullptr) return "[request] ";
  return kind == standin::xp::kAskSelection && seen->shown.empty() ? "[selection] " : seen->shown;
}

// Why an answer cannot answer a request of this kind (the host's own
// judgement: the kinds an answer suits, a typed number read as the request
// asks); empty when it can.
std::string unsuitedWhy(int32_t kind, const standin::Answer& a) {
  using K = standin::Answer::Kind;
  if (kind == standin::Host::kColorDialog)
    return a.kind == K::Color || a.kind == K::Cancel
               ? ""
               : "the colour dialog takes color N [curColor=N] or cancel";
  if (!a.suits(kind)) return std::string("it asks for ") + standin::requestWords(kind);
  std::string why;
  if (a.kind == K::Typed && !standin::readTypedFor(kind, a.text, &why)) return why;
  return "";
}

// What Enter on an empty answer takes: what the prompt offers (the value
// it shows, the selection as it stands, no entity picked); none where it
// offers nothing, and the request is asked again.
std::optional<ScriptedAnswer> enterAnswer(standin::Host& host, int32_t kind,
                                          const standin::RequestSeen* seen) {
  using standin::Answer;
  if (kind == standin::xp::kAskSelection) {
    std::vector<standin::EntityId> ids = host.selection();
    return ScriptedAnswer{Answer::select(ids), "(Enter: the selection, " +
                                                   counted(ids.size(), "entity", "entities") + ")"};
  }
  if (kind == standin::xp::kAskPick) return ScriptedAnswer{Answer::pickNothing(), "(Enter: pick none)"};
  if (seen != nullptr && seen->shownValue && standin::requestTakesReal(kind))
    return ScriptedAnswer{Answer::realFromBits(*seen->shownValue), "(Enter: the value shown)"};
  return std::nullopt;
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
  *why = unsuitedWhy(kind, answer.answer);
  if (!why->empty()) return std::nullopt;
  return answer;
}

// A run at a terminal: each request is answered when the command makes it,
// by the line's next answer, else at its own prompt, asked again until the
// answer suits; Ctrl-C there cancels the request. `taken` counts the line's
// answers used.
standin::RunReport runAsking(LineContext& context, const std::string& name,
                             const std::vector<ScriptedAnswer>& given, size_t* taken) {
  std::ostream& notes = *context.ask.notes;
  auto source = [&](int32_t kind, const standin::RequestSeen* seen) {
    std::string prompt = promptOf(kind, seen);
    if (*taken < given.size()) {
      const ScriptedAnswer& a = given[(*taken)++];
      std::string why = unsuitedWhy(kind, a.answer);
      if (why.empty()) {
        context.out << "  " << prompt << a.shown << std::endl;
        return a.answer;
      }
      context.out.flush();
      notes << "answer " << *taken << " (" << a.shown << ") does not suit the request "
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

// Each prompt with the answer given to it; GetColorNr's answers are no requests.
void showAnswers(std::ostream& out, const std::vector<ScriptedAnswer>& answers,
                 const standin::RunReport& report) {
  size_t request = 0;
  for (const ScriptedAnswer& a : answers) {
    if (a.answer.kind == standin::Answer::Kind::Color) {
      out << "  GetColorNr: " << a.shown << "\n";
      continue;
    }
    if (request >= report.requests.size()) break;
    const standin::RequestSeen& seen = report.requests[request];
    out << "  " << promptOf(requestKind(seen), &seen) << a.shown << "\n";
    ++request;
  }
  for (; request < report.requests.size(); ++request)
    out << "  " << report.requests[request].shown << "(no answer)\n";
}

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
  // A line with answers beyond what the command has taken so far is tried
  // first: one answer too many is refused before anything runs.
  std::vector<standin::Answer> plain;
  for (const ScriptedAnswer& a : answers) plain.push_back(a.answer);
  if (!aboutEntry && context.mostAnswers && answers.size() > (*context.mostAnswers)[name]) {
    std::optional<size_t> took = answersTakenWhenTooMany(context.host, name, plain);
    if (took) {
      bool afterCancel = *took > 0 && plain[*took - 1].kind == standin::Answer::Kind::Cancel;
      throw BadLine{name + " takes " + answerCount(*took) + ", the line gives " +
                        std::to_string(answers.size()) +
                        (afterCancel ? " (nothing may follow a cancel)" : "") + ": nothing ran",
                    answers[*took].column};
    }
  }
  HostState before = markState(context.host);
  // A run that ends in a fault is not reported: its mark goes all the same.
  struct DropMark {
    standin::Host& host;
    ~DropMark() { host.dropEntityMark(); }
  } dropMark{context.host};
  standin::RunReport report;
  size_t taken = 0;
  if (aboutEntry) {
    // The about entry is no command, but it runs like one and keeps the same rules.
    report = context.host.runAbout();
  } else if (context.ask.read) {
    report = runAsking(context, name, answers, &taken);
  } else {
    report = context.host.run(name, plain);
  }
  if (!aboutEntry && context.mostAnswers) {
    size_t& most = (*context.mostAnswers)[name];
    most = std::max(most, answersTaken(report));
  }
  if (!context.ask.read) showAnswers(context.out, answers, report);
  if (context.questions && !aboutEntry) noteQuestions(*context.questions, report);
  if (context.trace) printTrace(context.out, report.trace);
  if (!report.ok()) {
    // A run broken only by its answers is a bad line of the script (exit 2);
    // a plug-in's break is a broken host rule (exit 3).
    bool scriptFault = true;
    for (const standin::Violation& v : report.violations)
      scriptFault = scriptFault && standin::ruleFault(v.rule) == standin::Fault::Script;
    if (scriptFault) throw describeScriptFault(name, answers, report);
    *broken = std::move(report.violations);
    return RunOutcome::HostRuleBroken;
  }
  for (const std::string& line : describeChanges(before, context.host)) context.out << line << "\n";
  if (taken < answers.size() && context.ask.read)
    throw BadLine{name + " asked for " + answerCount(taken) + ", the line gives " +
                      answerCount(answers.size()) + ": the rest was not used, and the run's " +
                      "change stays (undo takes back a step it made)",
                  answers[taken].column};
  return RunOutcome::Done;
}

}  // namespace standin::cli
