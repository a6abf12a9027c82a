#include "standin/cli/command_line.h"

#include <iostream>

#include "standin/drawing/shown_text.h"
#include "standin/script/exit_code.h"

namespace standin::cli {

CLI::Option* addPluginOption(CLI::App& app, SharedOptions& shared, const std::string& help) {
  return app.add_option("--plugin", shared.plugin, help)->type_name("PATH");
}

CLI::Option* addTimeoutOption(CLI::App& app, SharedOptions& shared, const std::string& help) {
  return app.add_option("--timeout", shared.timeout, help)
      ->type_name("SECONDS")
      ->check(CLI::Range(0.01, 86400.0));
}

int commandLineError(const std::string& subcommand, const std::string& message) {
  std::string tool = "orvel-host" + (subcommand.empty() ? "" : " " + subcommand);
  std::cerr << "orvel-host: " << (subcommand.empty() ? "" : subcommand + ": ")
            << visibleBytes(message) << " (" << tool << " --help lists the options)\n";
  return kExitBadInput;
}

}  // namespace standin::cli
