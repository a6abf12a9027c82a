/*
 * Turns single tokens into checked values, throwing BadLine with a message when one does not fit.
 * Numbers, entity ids and filters must be bare words and texts must be quoted, so 5 and "5" are
 * never interchangeable. A parser calls these in the order of its words and ends with noMoreWords.
 */
#include <algorithm>

#include "standin/drawing/float_text.h"
#include "standin/script/script_line.h"

namespace standin::cli {

// The result refers into the caller's vector and lives no longer than it. A missing word has no
// column to give.
const Token& tokenAt(const std::vector<Token>& tokens, size_t i, const char* what) {
  if (i >= tokens.size()) throw BadLine{std::string("missing ") + what};
  return tokens[i];
}

int64_t integerWord(const Token& token, int64_t min, int64_t max, const std::string& what) {
  std::optional<int64_t> value = token.quoted ? std::nullopt : parseIntegerText(token.text);
  if (!value) throw BadLine{what + " must be an integer, not \"" + token.text + "\"", token.column};
  // Both bounds are allowed values.
  if (*value < min || *value > max)
    throw BadLine{what + " " + token.text + " is out of range " + std::to_string(min) + ".." +
                      std::to_string(max),
                  token.column};
  return *value;
}

uint32_t floatWord(const Token& token, const std::string& what) {
  // A quoted token skips the parser, so this default is the reason reported for it.
  std::string why = "not a number";
  std::optional<uint32_t> bits = token.quoted ? std::nullopt : parseFloatText(token.text, &why);
  if (!bits) throw BadLine{what + " \"" + token.text + "\": " + why, token.column};
  return *bits;
}

std::string textWord(const Token& token, const std::string& what) {
  if (!token.quoted)
    throw BadLine{what + " must be a \"quoted text\", not " + token.text, token.column};
  return token.text;
}

EntityFilter filterWord(const Token& token) {
  EntityFilter filter;
  std::string error;
  if (token.quoted || !parseFilter(token.text, &filter, &error))
    throw BadLine{error.empty() ? "bad filter: " + token.text : error, token.column};
  return filter;
}

standin::EntityId liveEntityWord(standin::Host& host, const Token& token) {
  // The range is checked before the cast, so zero and negative numbers are refused before isLive
  // is asked.
  auto id = static_cast<standin::EntityId>(integerWord(token, 1, 4294967295LL, "an entity id"));
  if (!host.isLive(id)) throw BadLine{"no entity " + token.text + " in the drawing", token.column};
  return id;
}

// used is the number of tokens already consumed, which is also the index of the first one left
// over.
void noMoreWords(const std::vector<Token>& tokens, size_t used) {
  if (used < tokens.size())
    throw BadLine{"unexpected \"" + tokens[used].text + "\" at the end of the line",
                  tokens[used].column};
}

Token wordPart(const Token& token, size_t offset, size_t length) {
  // substr throws when it starts past the end; the clamp makes such a part empty instead. The
  // column moves along: offset 2 in a word at column 5 gives 7, while column 0 stays 0.
  offset = std::min(offset, token.text.size());
  return {token.text.substr(offset, length), token.quoted,
          token.column == 0 ? 0 : token.column + offset};
}

}  // namespace standin::cli
