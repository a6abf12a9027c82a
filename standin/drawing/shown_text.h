// Texts as the tool shows them in its output and its messages: a script's
// "text" in quotes, or a message with its invisible bytes made visible. One
// form everywhere, the host's own (standin/model/byte_text.h).
#pragma once

#include <string>

namespace standin::cli {

// A text as the tool shows it: in double quotes, with \" \\ \n \t \0 and \xHH,
// as a script writes it.
std::string showText(const std::string& bytes);
// A message with its invisible bytes written as \n \t \0 and \xHH (a
// byte-order mark shows as \xEF\xBB\xBF); everything else as it is.
std::string visibleBytes(const std::string& text);

}  // namespace standin::cli
