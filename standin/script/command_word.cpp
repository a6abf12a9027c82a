/*
 * Decides whether a command's name can stand bare in a script line or must go through showText.
 */
#include "standin/script/command_word.h"

#include <algorithm>

#include "standin/drawing/shown_text.h"

namespace standin::cli {

bool isCommandWord(const std::string& word) {
  // all_of is true for an empty range, so emptiness is tested first.
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

std::string commandWord(const std::string& name) {
  return isCommandWord(name) ? name : showText(name);
}

}  // namespace standin::cli
