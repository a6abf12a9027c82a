// Shared by the parts of the script runner: the context a line runs in, the
// fault that stops a script, and readers for the words of a line.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "standin/drawing/entity_fields.h"
#include "standin/script/output_plan.h"
#include "standin/script/script_tokens.h"
#include "standin/host/host.h"
#include "standin/script/session_help.h"

namespace standin::cli {

// A line that cannot run: the script stops with this message, given at the
// column of the word at fault (0: at the end of the line, where a word is
// missing).
struct BadLine {
  std::string what;
  size_t column = 0;
};

// What a person did at a request's prompt.
enum class Asked { Typed, Cancelled, End };

// A terminal session's part of a line's run.
struct TerminalAsk {
  // Shows the prompt of a request the line left unanswered (its kind, or
  // Host::kColorDialog) and reads what the user typed.
  std::function<Asked(const std::string& prompt, int32_t requestKind, std::string* typed)> read;
  std::ostream* notes = nullptr;  // why an answer is asked again
};

struct LineContext {
  standin::Host& host;
  std::ostream& out;
  bool trace;
  OutputPlan& outputs;  // `save` writes here
  TerminalAsk ask;      // none (no read) in a script
  QuestionBook* questions = nullptr;  // a terminal session's: what each command asked
};

// Reading the words of a line; each throws BadLine with `what` named.
const Token& tokenAt(const std::vector<Token>& tokens, size_t i, const char* what);
int64_t integerWord(const Token& token, int64_t min, int64_t max, const std::string& what);
uint32_t floatWord(const Token& token, const std::string& what);
std::string textWord(const Token& token, const std::string& what);
EntityFilter filterWord(const Token& token);
standin::EntityId liveEntityWord(standin::Host& host, const Token& token);
void noMoreWords(const std::vector<Token>& tokens, size_t used);
// The part of an unquoted word from `offset` on (as "12" of "curColor=12"),
// at its own column.
Token wordPart(const Token& token, size_t offset, size_t length = std::string::npos);

// "1 entity", "2 entities".
inline std::string counted(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The line kinds.
enum class RunOutcome { Done, HostRuleBroken };
// A run that breaks a host rule gives the rules it broke in *broken, as the
// host reported them (rule, detail, the answer's and request's index).
RunOutcome runCommand(LineContext& context, const std::vector<Token>& tokens,
                      std::vector<standin::Violation>* broken);
void runAction(LineContext& context, const std::vector<Token>& tokens);
// Whether a line of these words (at least one) runs a command or the about
// entry, module code; any other line is an action or an expect.
bool runsCommand(const std::vector<Token>& tokens);
// The words a line may begin with besides a command: about, the host
// actions and expect.
std::vector<std::string> lineWords();
// Returns the failure, empty when the expectation holds.
std::string checkExpect(LineContext& context, const std::vector<Token>& tokens);

}  // namespace standin::cli
