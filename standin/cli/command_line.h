// The tool's one command line: orvel-host [OPTIONS] DRAWING [SCRIPT], and
// its subcommands check and diff, read by one CLI11 parser (host_tool.cpp).
// The options that mean the same in more than one of them are declared here
// once, each bound to one SharedOptions, so that they may come before the
// subcommand or after it; every error of the command line goes out through
// commandLineError(), in one style.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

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

}  // namespace standin::cli
