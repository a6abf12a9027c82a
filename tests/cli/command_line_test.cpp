// The tool's help, for the tool and for check and diff, is made from the
// options of its one command line: each usage line it prints, each option
// it lists with its value, and each range it says, is what the parser takes.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "standin/cli/command_line.h"

namespace standin::cli {
namespace {

const char* const kPages[] = {"", "check", "diff"};

// A value for each name the help gives a value or a file.
const std::map<std::string, std::string> kSamples = {
    {"DRAWING", "plan.json"}, {"SCRIPT", "plan.orvel"}, {"OLD", "old.so"},
    {"NEW", "new.so"},        {"MODULE", "module.so"},  {"FILE", "out.json"},
    {"PATH", "module.so"},    {"DIR", "replays"},       {"N", "1"},
    {"SECONDS", "1"},         {"WHEN", "inside"},
};

// Parses `args` after the program's name on a fresh command line: its
// answer, and what it wrote to standard error.
int parsed(const std::vector<std::string>& args, std::string* chosen = nullptr,
           std::string* said = nullptr) {
  std::vector<std::string> all = {"orvel-host"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  CommandLine line;
  testing::internal::CaptureStderr();
  const int code = line.parse(static_cast<int>(argv.size()), argv.data());
  const std::string err = testing::internal::GetCapturedStderr();
  if (said) *said = err;
  if (chosen) *chosen = line.chosen();
  return code;
}

std::string helpOf(const std::string& page) { return CommandLine().help(page); }

std::string shown(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += " " + a;
  return text;
}

// The words of a usage line as a command line, each name a sample of it;
// `optional`: with the words in brackets too.
std::vector<std::string> formCommand(const std::string& page, const UsageForm& form,
                                     bool optional) {
  std::istringstream words(form.words);
  std::vector<std::string> args;
  if (!page.empty()) args.push_back(page);
  for (std::string word; words >> word;) {
    if (word == "[OPTIONS]") continue;
    if (word.front() == '[') {
      if (!optional) continue;
      word = word.substr(1, word.size() - 2);
    }
    if (word.front() == '-' || word == "check" || word == "diff")
      args.push_back(word);
    else if (auto sample = kSamples.find(word); sample != kSamples.end())
      args.push_back(sample->second);
    else
      ADD_FAILURE() << "no sample for " << word << " in " << form.words;
  }
  return args;
}

TEST(ToolHelp, EveryUsageLineIsACommandLineThatChoosesItsForm) {
  for (const char* page : kPages) {
    for (const UsageForm& form : CommandLine().forms(page)) {
      const std::string first = form.words.substr(0, form.words.find(' '));
      for (bool optional : {false, true}) {
        std::vector<std::string> args = formCommand(page, form, optional);
        std::string chosen, said;
        EXPECT_EQ(parsed(args, &chosen, &said), CommandLine::kChosen)
            << shown(args) << ": " << said;
        EXPECT_EQ(chosen, first == "check" || first == "diff" ? first : std::string(page))
            << shown(args);
        // One file more than the line names at most is refused.
        if (!optional) continue;
        args.push_back("one-more.json");
        EXPECT_EQ(parsed(args), kExitBadInput) << shown(args);
      }
    }
  }
}

// The arguments each page's options are tried with.
std::vector<std::string> formArgs(const std::string& page) {
  if (page == "check") return {"check"};
  if (page == "diff") return {"diff", "old.so", "new.so"};
  return {"plan.json"};
}

TEST(ToolHelp, EveryOptionListedIsTakenWithItsValueAndItsRangeHolds) {
  // "  -o, --out FILE   write ... (1 to 100000; default 40)"
  const std::regex option(R"(^  (?:-\w, )?(--[a-z][a-z-]*)(?: ([A-Z]+))?(?:\s|$))");
  const std::regex range(R"(\((-?[0-9.]+) to (-?[0-9.]+)[;)])");
  for (const char* page : kPages) {
    const std::string help = helpOf(page);
    std::istringstream lines(help.substr(help.find("\nOptions:\n")));
    size_t listed = 0;
    std::string name, value, text;
    auto tryOption = [&] {
      if (name.empty() || name == "--help" || name == "--version") return;
      ++listed;
      std::vector<std::string> args = formArgs(page);
      args.push_back(name);
      if (!value.empty()) args.push_back(kSamples.at(value));
      std::string said;
      EXPECT_EQ(parsed(args, nullptr, &said), CommandLine::kChosen) << shown(args) << ": " << said;
      std::smatch m;
      if (!std::regex_search(text, m, range)) return;
      for (const std::string& edge : {m[1].str(), m[2].str()}) {
        args.back() = edge;
        EXPECT_EQ(parsed(args, nullptr, &said), CommandLine::kChosen) << shown(args) << ": " << said;
      }
      args.back() = std::to_string(std::stod(m[2].str()) * 2 + 1);
      EXPECT_EQ(parsed(args), kExitBadInput) << shown(args) << " is past the range the help says";
    };
    for (std::string line; std::getline(lines, line) && line != "Exit codes:";) {
      std::smatch m;
      if (std::regex_search(line, m, option)) {
        tryOption();
        name = m[1];
        value = m[2];
        text = line;
      } else {
        text += " " + line;
      }
    }
    tryOption();
    EXPECT_GT(listed, 2u) << "options of " << page << " read from its help";
  }
}

TEST(ToolHelp, EveryPageFitsItsColumnsAndListsItsExitCodes) {
  const ExitsOf pages[] = {ExitsOf::Script, ExitsOf::Check, ExitsOf::Diff};
  for (size_t k = 0; k < 3; ++k) {
    const std::string help = helpOf(kPages[k]);
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);)
      EXPECT_LE(line.size(), 79u) << kPages[k] << ": " << line;
    const std::string codes = help.substr(help.find("\nExit codes:\n"));
    for (const ExitMeaning& m : kExitMeanings) {
      const bool listed = codes.find("\n  " + std::to_string(m.code) + "  ") != std::string::npos;
      EXPECT_EQ(listed, m.meaning[static_cast<size_t>(pages[k])] != nullptr)
          << kPages[k] << ": exit " << m.code;
    }
  }
}

}  // namespace
}  // namespace standin::cli
