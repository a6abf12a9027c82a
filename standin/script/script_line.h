// Shared by the parts of the script runner: the context a line runs in, the
// fault that stops a script, and readers for the words of a line.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "standin/drawing/entity_fields.h"
#include "standin/script/output_plan.h"
#include "standin/script/script_tokens.h"
#include "standin/host/host.h"

namespace standin::cli {

// A line that cannot run: the script stops with this message, given at the
// column of the word at fault (0: at the end of the line, where a word is
// missing).
struct BadLine {
  std::string what;
  size_t column = 0;
};

struct LineContext {
  standin::Host& host;
  std::ostream& out;
  bool trace;
  OutputPlan& outputs;  // `save` writes here
  // A terminal session's: shows the prompt of a request the line left
  // unanswered and reads what the user typed; false at the end of input.
  std::function<bool(const std::string& prompt, std::string* typed)> askAnswer;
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
RunOutcome runCommand(LineContext& context, const std::vector<Token>& tokens,
                      std::string* violation);
void runAction(LineContext& context, const std::vector<Token>& tokens);
// Returns the failure, empty when the expectation holds.
std::string checkExpect(LineContext& context, const std::vector<Token>& tokens);

}  // namespace standin::cli
