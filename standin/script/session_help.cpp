/*
 * Answers help and mistyped first words at a session's prompt, before a line reaches the runner.
 * runSessionHelp splits the line and either prints an answer and returns true, or returns false so
 * that the caller runs it. The questions it shows come from the book that noteQuestions fills from
 * run reports, so a command has none to show until a report of it has been noted. Listing the
 * commands runs the module's about entry on the host each time.
 */
#include "standin/script/session_help.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "standin/script/answer_words.h"
#include "standin/script/command_word.h"
#include "standin/script/script_line.h"
#include "standin/script/script_tokens.h"
#include "standin/drawing/shown_text.h"
#include "standin/interface/host_records.h"
#include "standin/model/request_kinds.h"

namespace standin::cli {

namespace {

std::vector<std::string> toolWords() {
  std::vector<std::string> words = lineWords();
  words.push_back("help");
  return words;
}

// What the about entry says of each command: its line "NAME - what".
std::map<std::string, std::string> aboutLines(standin::Host& host) {
  std::map<std::string, std::string> lines;
  standin::RunReport report = host.runAbout();
  // Without a good run and a message the map stays empty, and the list then shows bare command
  // names.
  if (!report.ok() || host.messages().empty()) return lines;
  std::vector<std::string> names = host.commandNames();
  // Only the last message is read, so an about text spread over several messages counts by its
  // final one.
  const std::string text = host.messages().back();
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    // On a blank line the search gives npos, which erases the whole line; with no dash left it is
    // skipped below.
    line.erase(0, line.find_first_not_of(" \t"));
    // The first dash splits the line: "LINE - from A - B" gives the name LINE and the text "from A
    // - B".
    size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::string name = line.substr(0, dash);
    // Lines whose left part is no command, such as a title, are dropped. emplace keeps the first
    // line when a name comes twice.
    if (std::find(names.begin(), names.end(), name) != names.end())
      lines.emplace(name, line.substr(dash + 3));
  }
  return lines;
}

std::string lower(std::string s) {
  // tolower is undefined for negative values, which a plain char above 127 can be, hence the
  // unsigned char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Edits between two words (a letter added, dropped or changed, or two
// side by side swapped), letters compared without their case.
size_t distance(const std::string& a, const std::string& b) {
  std::string x = lower(a), y = lower(b);
  // d[i][j] holds the edits between the first i letters of x and the first j of y; row and column
  // 0 stand for an empty word, reached by dropping or adding every letter.
  std::vector<std::vector<size_t>> d(x.size() + 1, std::vector<size_t>(y.size() + 1));
  for (size_t i = 0; i <= x.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= y.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= x.size(); ++i)
    for (size_t j = 1; j <= y.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                          d[i - 1][j - 1] + (x[i - 1] != y[j - 1] ? 1 : 0)});
      // Two swapped neighbours count as one edit: mvoe to move costs 1 here, where two changed
      // letters would cost 2.
      if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[x.size()][y.size()];
}

// The closest names to a word: those fewest edits away, at most two.
std::vector<std::string> closest(const std::string& word, const std::vector<std::string>& names) {
  size_t best = 3;
  std::vector<std::string> found;
  for (const std::string& name : names) {
    size_t d = distance(word, name);
    // A strictly nearer name discards those found so far; equally near ones gather in the order of
    // names, each once.
    if (d < best) {
      best = d;
      found.clear();
    }
    if (d == best && std::find(found.begin(), found.end(), name) == found.end())
      found.push_back(name);
  }
  return found;
}

void listAll(standin::Host& host, std::ostream& out) {
  std::map<std::string, std::string> about = aboutLines(host);
  out << "commands of the module:\n";
  for (const std::string& name : host.commandNames()) {
    std::string shown = commandWord(name);
    // Pads to 12 characters, and longer words by two blanks, so text never touches the name: 4
    // letters become 12, 11 become 13.
    shown.resize(std::max<size_t>(shown.size() + 2, 12), ' ');
    auto it = about.find(name);
    out << "  " << visibleBytes(shown) << (it == about.end() ? "" : visibleBytes(it->second))
        << "\n";
  }
  out << "words of the tool:";
  for (const std::string& w : toolWords()) out << " " << w;
  out << "\n(help NAME: a command's questions; docs/scripts.md: the words and the answers)\n";
}

void showQuestions(const QuestionBook& book, const std::string& name, std::ostream& out) {
  auto it = book.find(name);
  // No entry means the command was never noted; an entry with an empty list means it ran and asked
  // nothing, which the end of this function prints.
  if (it == book.end()) {
    out << commandWord(name) << " has not run in this session: its questions are the module's "
        << "own, shown here once it has asked them (run it bare: each is asked at its prompt)\n";
    return;
  }
  out << commandWord(name) << " asks, in its longest run of this session:\n";
  for (const std::string& q : it->second) out << "  " << q << "\n";
  if (it->second.empty()) out << "  nothing\n";
}

}  // namespace

void noteQuestions(QuestionBook& book, const standin::RunReport& report) {
  std::vector<std::string> asked;
  for (const standin::AnswerMet& met : report.answers) {
    if (met.colorDialog) {
      asked.push_back("the colour dialog: " + colorDialogWords());
    } else if (met.request && *met.request < report.requests.size()) {
      // An answer that met neither the colour dialog nor a request in the report is left out of
      // the list.
      const standin::RequestSeen& seen = report.requests[*met.request];
      int32_t kind;
      // The kind sits inside raw bytes, so it is copied out instead of read through a cast
      // pointer, which could be misaligned.
      std::memcpy(&kind, seen.bytes.data() + standin::xp::request::kKind, sizeof kind);
      asked.push_back(showText(seen.shown) + ": " + standin::requestWords(kind));
    }
  }
  // Indexing creates the entry, so a run that asked nothing is still recorded as having happened.
  std::vector<std::string>& kept = book[report.command];
  // A shorter run, perhaps cancelled early, does not replace a longer one: after 3 questions a run
  // with 1 changes nothing. At equal length the newer run wins.
  if (asked.size() >= kept.size()) kept = std::move(asked);
}

bool runSessionHelp(standin::Host& host, const QuestionBook& book, const std::string& line,
                    size_t number, std::ostream& out) {
  TokenizedLine tokenized;
  std::string error;
  size_t column = 0;
  // Empty and malformed lines go back to the caller, whose runner reports what is wrong with them.
  if (!tokenizeLine(line, &tokenized, &error, &column) || tokenized.tokens.empty()) return false;
  const std::vector<Token>& tokens = tokenized.tokens;
  if (tokens[0].quoted) return false;
  // A bare token holds at least one character, so word[0] below exists.
  const std::string& word = tokens[0].text;
  std::vector<std::string> names = host.commandNames();
  std::vector<std::string> words = toolWords();
  auto isName = [&](const std::string& w) {
    return std::find(names.begin(), names.end(), w) != names.end();
  };
  if (word == "help") {
    if (tokens.size() == 1) {
      listAll(host, out);
    } else if (isName(tokens[1].text)) {
      showQuestions(book, tokens[1].text, out);
    } else {
      // Names match exactly above, but distance ignores case, so help line finds LINE at 0 edits
      // and suggests it.
      std::vector<std::string> near = closest(tokens[1].text, names);
      out << "<stdin>:" << number << ":" << tokens[1].column << ": no command "
          << visibleBytes(tokens[1].text);
      for (size_t i = 0; i < near.size(); ++i)
        out << (i ? " or " : ": did you mean ") << commandWord(near[i]);
      out << (near.empty() ? " (help lists them)" : "?") << "\n";
    }
    return true;
  }
  // A known first word leaves at once, so the distance search is spent only on unknown ones.
  if (isName(word) || std::find(words.begin(), words.end(), word) != words.end()) return false;
  std::vector<std::string> all = names;
  all.insert(all.end(), words.begin(), words.end());
  // Only a word may be near a name: a number or a sign is just a bad line.
  if (!std::isalpha(static_cast<unsigned char>(word[0]))) return false;
  std::vector<std::string> near = closest(word, all);
  if (near.empty()) return false;  // the runner says what a line may begin with
  out << "<stdin>:" << number << ":" << tokens[0].column << ": unknown word "
      << showText(word);
  for (size_t i = 0; i < near.size(); ++i)
    out << (i ? " or " : ": did you mean ") << (isName(near[i]) ? commandWord(near[i]) : near[i]);
  out << "? (not run)\n";
  // True keeps the caller from running the line, even when just one name was close.
  return true;
}

}  // namespace standin::cli
