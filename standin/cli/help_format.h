// One layout for the help of the tool and of each of its commands, made
// from the options as the one CLI11 app declares them: what the command
// does, its usage lines, its arguments and options (each with its value's
// name and default), its commands, the exit codes it ends with
// (kExitMeanings) and notes, every paragraph wrapped to 79 columns.
#pragma once

#include <CLI/CLI.hpp>
#include <map>
#include <string>
#include <vector>

#include "standin/script/exit_code.h"

namespace standin::cli {

// A line of the usage: the words after the command's name, and what that
// form does (may be empty).
struct UsageForm {
  std::string words;
  std::string what;
};

// What a command's help shows beyond its options.
struct HelpPage {
  std::string about;  // the paragraphs before the usage; empty: the app's description
  std::vector<UsageForm> forms;  // empty: one form made from the positionals
  ExitsOf exits = ExitsOf::Script;
  std::string notes;  // paragraphs after the exit codes ("\n\n" between them)
};

class HelpFormatter : public CLI::Formatter {
 public:
  // The page of `app`, the tool's own app or one of its subcommands.
  void describe(const CLI::App* app, HelpPage page);
  // The usage lines of `app`, as its help prints them.
  std::vector<UsageForm> forms(const CLI::App* app) const;

  std::string make_help(const CLI::App* app, std::string name,
                        CLI::AppFormatMode mode) const override;

 private:
  friend CLI::Option* withinRange(CLI::App&, CLI::Option*, double, double);
  const HelpPage& page(const CLI::App* app) const;
  std::string optionText(const CLI::Option* o) const;
  std::map<const CLI::App*, HelpPage> pages_;
  std::map<const CLI::Option*, std::string> ranges_;  // "1 to 100000"
};

// `text` wrapped to `width` columns, each line after the first indented by
// `indent` spaces; a "\n" in it starts a new line, and a line that begins
// with a space (an example's) is kept as it stands.
std::string wrapped(const std::string& text, size_t indent, size_t width);

// The page of `app`, for the HelpFormatter it has (it inherits its parent's).
void describeHelp(CLI::App& app, HelpPage page);

// `option` of `app` takes values from `low` to `high` alone, and its help
// says so.
CLI::Option* withinRange(CLI::App& app, CLI::Option* option, double low, double high);

}  // namespace standin::cli
