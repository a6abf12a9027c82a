// The words of a script line: blank-separated words, "quoted texts" with the
// escapes \" \\ \n \t and \xHH, and a comment from a # that starts a word.
#pragma once

#include <string>
#include <vector>

namespace orvel_cli {

struct Token {
  std::string text;  // a quoted token without its quotes, escapes decoded
  bool quoted = false;
};

struct TokenizedLine {
  std::vector<Token> tokens;
  std::string code;  // the line without comment and outer blanks, to echo
};

// Splits a line; false with *error set on an unterminated text or a bad escape.
bool tokenizeLine(const std::string& line, TokenizedLine* out, std::string* error);

}  // namespace orvel_cli
