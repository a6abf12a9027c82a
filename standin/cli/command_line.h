// The tool's one command line: orvel-host [OPTIONS] DRAWING [SCRIPT], and
// its subcommands check and diff, read by one CLI11 app (CommandLine) whose
// help, for the tool and for each subcommand, one formatter makes from the
// options (help_format.h). The options that mean the same in more than one
// of them are declared here once, each bound to one SharedOptions, so that
// they may come before the subcommand or after it; every error of the
// command line goes out through commandLineError(), in one style.
#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standin/cli/help_format.h"
#include "standin/cli/seed_option.h"

namespace standin::cli {

struct SharedOptions {
  std::string plugin;             // --plugin PATH (the tool, check)
  std::optional<double> timeout;  // --timeout SECONDS (the tool, check): each its own default
  SeedOption seed;                // --seed N (check, diff)
};

// --plugin PATH, with `help` as the help line of the app it is added to.
CLI::Option* addPluginOption(CLI::App& app, SharedOptions& shared, const std::string& help);
// --timeout SECONDS, from 0.01 to 86400.
CLI::Option* addTimeoutOption(CLI::App& app, SharedOptions& shared, const std::string& help);

// "orvel-host: MESSAGE (orvel-host --help lists the options)", or with
// `subcommand` ("check") "orvel-host: check: MESSAGE (orvel-host check
// --help ...)", on standard error; returns kExitBadInput.
int commandLineError(const std::string& subcommand, const std::string& message);

// The app, with the tool's own form (host_tool.h), check and diff.
class CommandLine {
 public:
  CommandLine();
  ~CommandLine();
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // Reads the command line (argv[0] the program): kChosen when it chose a
  // form to run, else the exit code once the help, the version or the
  // error is out.
  static constexpr int kChosen = -1;
  int parse(int argc, char** argv);
  // After parse() chose: "" (the tool's own form), "check" or "diff".
  std::string chosen() const;
  // Runs the form chosen: its exit code.
  int run(int argc, char** argv);

  // The help of the tool ("") or of the subcommand `command`, and the
  // usage lines it prints.
  std::string help(const std::string& command) const;
  std::vector<UsageForm> forms(const std::string& command) const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// Parses and runs (argv[0] the program), without the standard streams and
// signal handlers runHostTool() sets up: the exit code.
int runCommandLine(int argc, char** argv);

}  // namespace standin::cli
