/*
 * Splits one typed line into tokens, the text to echo and the column after its last word. The line
 * is first decoded to one byte per character, so an index into the decoded line plus 1 is a column
 * in characters. A failure returns false at once with the message and its column set; tokens
 * finished before it stay in out, while code and endColumn are not updated.
 */
#include "standin/script/script_tokens.h"

#include "standin/drawing/utf8_bytes.h"
#include "standin/model/hex_digits.h"

namespace standin::cli {

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

bool tokenizeLine(const std::string& typed, TokenizedLine* out, std::string* error,
                  size_t* errorColumn) {
  out->tokens.clear();
  // A line is UTF-8, as a drawing's texts are: each character is one byte
  // of the host's texts, and a column counts characters.
  std::string line;
  size_t at = 0, characters = 0;
  if (Utf8Fault fault = bytesOfUtf8(typed, &line, &at, &characters); fault != Utf8Fault::None) {
    *error = std::string(utf8FaultWords(fault)) + ": a line is UTF-8, its characters up to " +
             "U+00FF (\\xHH in a \"text\" writes any byte)";
    *errorColumn = characters + 1;
    return false;
  }
  size_t i = 0, codeEnd = 0;
  while (true) {
    while (i < line.size() && isBlank(line[i])) ++i;
    // Tested only where a word would start, so a # inside a bare word such as a#b stays part of
    // it.
    if (i >= line.size() || line[i] == '#') break;
    Token token;
    token.column = i + 1;
    if (line[i] == '"') {
      token.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c != '\\') {
          token.text += c;
          continue;
        }
        // The backslash is already consumed, so i, counted from 0, equals its column counted from
        // 1: in "a\q" the backslash has index 2 and column 3.
        size_t escapeAt = i;  // the backslash
        // A line that ends right after a backslash gives a zero byte here, which matches no branch
        // and is reported as a bad escape, not as an unclosed text.
        char e = i < line.size() ? line[i++] : '\0';
        if (e == '"' || e == '\\')
          token.text += e;
        else if (e == 'n')
          token.text += '\n';
        else if (e == 't')
          token.text += '\t';
        else if (e == '0')
          token.text += '\0';
        else if (e == 'x' && i + 1 < line.size() && standin::hexDigitValue(line[i]) >= 0 &&
                 standin::hexDigitValue(line[i + 1]) >= 0) {
          token.text += static_cast<char>(standin::hexDigitValue(line[i]) * 16 + standin::hexDigitValue(line[i + 1]));
          i += 2;
        } else {
          *error = "bad escape in a text: use \\\" \\\\ \\n \\t \\0 or \\xHH";
          *errorColumn = escapeAt;
          return false;
        }
      }
      if (!closed) {
        *error = "a text without its closing \"";
        *errorColumn = token.column;
        return false;
      }
      if (i < line.size() && !isBlank(line[i]) && line[i] != '#') {
        *error = "a blank must follow a closing \"";
        *errorColumn = i + 1;
        return false;
      }
    } else {
      while (i < line.size() && !isBlank(line[i])) token.text += line[i++];
    }
    codeEnd = i;
    out->tokens.push_back(std::move(token));
  }
  // codeEnd stands after the last word, so trailing blanks and the comment fall away: two blanks,
  // then ab # x, gives codeEnd 4, start 2, code "ab" and endColumn 5. A line without words gives
  // an empty code and endColumn 1.
  size_t start = 0;
  while (start < codeEnd && isBlank(line[start])) ++start;
  out->code = line.substr(start, codeEnd - start);
  out->endColumn = codeEnd + 1;
  return true;
}

}  // namespace standin::cli
