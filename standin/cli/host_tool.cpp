#include "standin/cli/host_tool.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>

#include "standin/cli/drawing_file.h"
#include "standin/cli/file_io.h"
#include "standin/cli/platform.h"
#include "standin/cli/script/script_runner.h"
#include "standin/host.h"
#include "standin/loader.h"

namespace orvel_cli {

namespace {

struct ToolOptions {
  std::vector<std::string> files;  // DRAWING [SCRIPT], or SCRIPT alone with --empty
  bool empty = false;
  std::string out;
  bool trace = false;
  std::string timing = "after-return";
  std::string plugin;
};

// Runs every line of `in`; stops at the first bad line or broken host rule.
int runScript(std::istream& in, ScriptRunner& runner) {
  std::string line;
  size_t number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!runner.runLine(line, number)) break;
  }
  return runner.finish();
}

}  // namespace

int runHostTool(int argc, char** argv) {
  useBinaryStandardStreams();
  ToolOptions o;
  CLI::App app{
      "orvel-host: the stand-in CAD host. Loads a drawing and the ORVEL plug-in, runs a script of "
      "commands\n"
      "(or lines from standard input) and prints what each command asked and changed."};
  app.add_option("files", o.files,
                 "DRAWING [SCRIPT]: a drawing file (JSON) and a script; no script or - reads "
                 "standard input")
      ->expected(0, 2);
  app.add_flag("--empty", o.empty,
               "start from an empty drawing; the only file given is then the script");
  app.add_option(
      "--out", o.out,
      "write the drawing to FILE when the script succeeds (written whole or not at all)");
  app.add_flag("--trace", o.trace, "show the host calls of every run");
  app.add_option("--next-timing", o.timing, "when the host calls a request's next step")
      ->check(CLI::IsMember({"after-return", "inside"}));
  app.add_option("--plugin", o.plugin,
                 "the plug-in to load (default: the one beside this program, or $ORVEL_PLUGIN)");
  // The options are written --name on every platform; under Wine the files
  // are Unix paths, which the Windows style ("/name") would take for options.
  app.allow_windows_style_options(false);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);
    return code == 0 ? kExitOk : kExitBadInput;
  }

  std::string drawingPath, scriptPath = "-";
  if (o.empty) {
    if (o.files.size() > 1) {
      std::cerr << "orvel-host: with --empty, give only the script\n";
      return kExitBadInput;
    }
    if (!o.files.empty()) scriptPath = o.files[0];
  } else {
    if (o.files.empty()) {
      std::cerr << "orvel-host: give a drawing file (or --empty)\n" << app.help();
      return kExitBadInput;
    }
    drawingPath = o.files[0];
    if (o.files.size() > 1) scriptPath = o.files[1];
  }

  DrawingFile drawing;
  if (!drawingPath.empty()) {
    std::string text, error;
    if (!readWholeFile(drawingPath, &text, &error) ||
        !readDrawing(text, drawingPath, &drawing, &error)) {
      std::cerr << error << "\n";
      return kExitBadInput;
    }
  }
  std::ifstream scriptFile;
  if (scriptPath != "-") {
    scriptFile.open(scriptPath, std::ios::binary);
    if (!scriptFile) {
      std::cerr << scriptPath << ": cannot be read\n";
      return kExitBadInput;
    }
  }

  standin::Host host;
  host.options.timing = o.timing == "inside" ? standin::NextTiming::FromInsideReqData
                                             : standin::NextTiming::AfterReturn;
  applyDrawing(drawing, host);
  std::string pluginPath = o.plugin.empty() ? standin::defaultPluginPath() : o.plugin;
  std::string loadError;
  standin::LoadedPlugin plugin = standin::loadPlugin(pluginPath, &loadError);
  if (!plugin.ok()) {
    std::cerr << "orvel-host: cannot load the plug-in " << pluginPath << ": " << loadError << "\n";
    return kExitBadInput;
  }
  host.clearTrace();

  ScriptRunner runner(host, scriptPath == "-" ? "<stdin>" : scriptPath, std::cout, std::cerr,
                      o.trace);
  int code = runScript(scriptPath == "-" ? std::cin : scriptFile, runner);
  std::cout.flush();

  // Files only when everything held: a failed script writes nothing.
  if (code == kExitOk) {
    std::vector<std::pair<std::string, std::string>> files = runner.saves();
    if (!o.out.empty()) files.emplace_back(o.out, writeDrawing(captureDrawing(host)));
    for (const auto& [path, text] : files) {
      std::string error;
      if (!writeFileAtomically(path, text, &error)) {
        std::cerr << "orvel-host: " << error << "\n";
        code = kExitBadInput;
        break;
      }
    }
  }
  standin::unloadPlugin(plugin);
  return code;
}

}  // namespace orvel_cli
