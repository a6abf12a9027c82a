// How a script names a command: an upper-case word (FS2FS) as it stands,
// any other name ("fixit", "My-Cmd", a name with a blank, or one that is
// also a word of the script language, such as "about") as a quoted text.
#pragma once

#include <string>

namespace standin::cli {

// Upper-case letters and digits only.
bool isCommandWord(const std::string& word);

// The word that runs the command `name` at the start of a script line.
std::string commandWord(const std::string& name);

}  // namespace standin::cli
