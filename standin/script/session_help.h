// Help at a terminal session's command line: `help` lists the module's
// commands, each with the line the module's about entry gives it, and the
// tool's words; `help NAME` shows the questions NAME asked in this
// session's runs (the module is their one source: this host knows a
// command's requests only as it makes them); a first word that names
// nothing gets the closest names ("did you mean"), and is not run.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "standin/host/host.h"

namespace standin::cli {

// The questions each command asked in a session's runs, in order, each as
// its prompt showed it with what it asks for; the longest run's.
using QuestionBook = std::map<std::string, std::vector<std::string>>;
void noteQuestions(QuestionBook& book, const standin::RunReport& report);

// Answers `line` when it is help, or begins with a word that names nothing;
// false for a line to run. `number` is the line's, for its place.
bool runSessionHelp(standin::Host& host, const QuestionBook& book, const std::string& line,
                    size_t number, std::ostream& out);

}  // namespace standin::cli
