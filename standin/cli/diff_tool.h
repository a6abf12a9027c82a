// orvel-host diff OLD NEW [--seed N] [--runs N] [DRAWING]: the validator's
// seeded runs on two modules, each run's effects compared (diff_tool.cpp),
// the subcommand diff of the tool's one command line (command_line.h).
#pragma once

#include <CLI/CLI.hpp>
#include <memory>

#include "standin/cli/command_line.h"

namespace standin::cli {

struct DiffOptions;

class DiffCommand {
 public:
  // Adds the subcommand to `app`; the shared options are read into `shared`.
  DiffCommand(CLI::App& app, SharedOptions& shared);
  ~DiffCommand();
  DiffCommand(const DiffCommand&) = delete;
  DiffCommand& operator=(const DiffCommand&) = delete;

  CLI::App& app() { return *app_; }
  // After a parse that chose diff: what the command line gave that diff
  // does not take (empty when it takes it); then the diff's exit code.
  std::string refusal() const;
  int run();

 private:
  CLI::App* app_;
  SharedOptions& shared_;
  std::unique_ptr<DiffOptions> o_;
};

}  // namespace standin::cli
