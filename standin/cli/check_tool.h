// orvel-host check [--plugin PATH] [--seed N] [--runs N] [DRAWING]: the
// validator (check_tool.cpp), the subcommand check of the tool's one
// command line (command_line.h).
#pragma once

#include <CLI/CLI.hpp>
#include <memory>

#include "standin/cli/command_line.h"

namespace standin::cli {

struct CheckOptions;

class CheckCommand {
 public:
  // Adds the subcommand to `app`; the shared options are read into `shared`.
  CheckCommand(CLI::App& app, SharedOptions& shared);
  ~CheckCommand();
  CheckCommand(const CheckCommand&) = delete;
  CheckCommand& operator=(const CheckCommand&) = delete;

  CLI::App& app() { return *app_; }
  // After a parse of the tool's command line (argv[0] the program) that
  // chose check: the check's exit code. Its worker processes are started
  // with the same command line.
  int run(int argc, char** argv);

 private:
  CLI::App* app_;
  SharedOptions& shared_;
  std::unique_ptr<CheckOptions> o_;
};

}  // namespace standin::cli
