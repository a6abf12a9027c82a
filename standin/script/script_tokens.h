// The words of a script line: blank-separated words, "quoted texts" with the
// escapes \" \\ \n \t and \xHH, and a comment from a # that starts a word.
#pragma once

#include <string>
#include <vector>

namespace standin::cli {

struct Token {
  std::string text;  // a quoted token without its quotes, escapes decoded
  bool quoted = false;
  size_t column = 0;  // where the word starts in its line, from 1; 0: not from the line
};

struct TokenizedLine {
  std::vector<Token> tokens;
  std::string code;      // the line without comment and outer blanks, to echo
  size_t endColumn = 1;  // the column just after the last word
};

// Splits a line, read as UTF-8 (standin/cli/utf8_bytes.h); false with
// *error set on a line that is no such UTF-8, an unterminated text or a bad
// escape, and *errorColumn where it is (in characters).
bool tokenizeLine(const std::string& line, TokenizedLine* out, std::string* error,
                  size_t* errorColumn);

}  // namespace standin::cli
