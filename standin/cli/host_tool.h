// The stand-in host as a command-line tool: loads a drawing and the plug-in,
// runs a script (or lines from standard input) and writes the drawing back.
// Native builds call it as orvel-host; the Windows build as dfx32.exe.
#pragma once

#include <CLI/CLI.hpp>
#include <memory>

#include "standin/cli/command_line.h"

namespace standin::cli {

struct ToolOptions;

// orvel-host [OPTIONS] DRAWING [SCRIPT], or --empty [SCRIPT]: the tool's own
// form of the command line (command_line.h), a script run on a drawing.
class RunCommand {
 public:
  // Adds the form's arguments and options to the tool's `app`; the shared
  // options are read into `shared`.
  RunCommand(CLI::App& app, SharedOptions& shared);
  ~RunCommand();
  RunCommand(const RunCommand&) = delete;
  RunCommand& operator=(const RunCommand&) = delete;

  // After a parse that chose no subcommand: what the command line gave
  // that the form does not take (empty when it takes it); then the run's
  // exit code.
  std::string refusal() const;
  int run();

 private:
  SharedOptions& shared_;
  std::unique_ptr<ToolOptions> o_;
};

// The tool as main() runs it: the standard streams and the signal handlers
// set up, then the command line (runCommandLine()).
int runHostTool(int argc, char** argv);

}  // namespace standin::cli
