#include "standin/cli/host_tool.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <fstream>
#include <iostream>
#include <optional>

#include "standin/cli/change_report.h"
#include "standin/cli/check/check_tool.h"
#include "standin/cli/diff/diff_tool.h"
#include "standin/cli/drawing_file.h"
#include "standin/cli/file_io.h"
#include "standin/cli/output_plan.h"
#include "standin/cli/platform.h"
#include "standin/cli/script/script_file.h"
#include "standin/cli/script/script_runner.h"
#include "standin/host.h"
#include "standin/loader.h"

namespace orvel_cli {

namespace {

struct ToolOptions {
  std::vector<std::string> files;  // DRAWING [SCRIPT], or SCRIPT alone with --empty
  bool empty = false;
  std::optional<std::string> out;  // given, though perhaps empty
  bool trace = false;
  std::string timing = "after-return";
  std::string plugin;
  bool help = false;
  bool version = false;
};

// The forms of the command line, as --help lists them.
struct Form {
  const char* synopsis;
  const char* what;
};
const Form kForms[] = {
    {"orvel-host [OPTIONS] DRAWING [SCRIPT]", "run SCRIPT on the drawing in the file DRAWING"},
    {"orvel-host [OPTIONS] --empty [SCRIPT]", "run SCRIPT on an empty drawing"},
    {"orvel-host check [OPTIONS] [DRAWING]",
     "check a module against the host rules (check --help)"},
    {"orvel-host diff [OPTIONS] OLD NEW [DRAWING]",
     "compare what two modules do, run for run (diff --help)"},
    {"orvel-host --help | --version", "this text, or the version and the build"},
};

std::string helpText() {
  std::string text =
      "orvel-host: the stand-in CAD host as a tool. It loads a drawing and the ORVEL plug-in,\n"
      "runs a script of commands and host actions, and prints each prompt with the answer\n"
      "given, and what every command changed.\n"
      "\n"
      "Usage:\n";
  for (const Form& f : kForms) {
    std::string line = std::string("  ") + f.synopsis;
    line.resize(std::max<size_t>(line.size() + 2, 42), ' ');
    text += line + f.what + "\n";
  }
  text +=
      "\n"
      "  SCRIPT left out, or -: the lines are read from standard input, each run as it comes.\n"
      "\n"
      "Options:\n"
      "  --out FILE          write the drawing to FILE when the script succeeds (written\n"
      "                      whole or not at all)\n"
      "  --trace             after each run, every call the plug-in made, its arguments\n"
      "                      shown by what they point at, and its result\n"
      "  --next-timing WHEN  when the host calls a request's next step: after-return (after\n"
      "                      the handler or step has returned; the default) or inside (from\n"
      "                      inside ReqData)\n"
      "  --plugin PATH       the plug-in to load; by default $ORVEL_PLUGIN, else the one\n"
      "                      installed or built with this program\n"
      "  --empty             start from an empty drawing\n"
      "  -h, --help          show this text\n"
      "  --version           show the version and the build\n"
      "\n"
      "Exit codes:\n"
      "  0  the script ran to its end and every expect held\n"
      "  1  the script ran to its end, but an expect failed\n"
      "  2  bad input: an option, the drawing, a script line, a file that cannot be read\n"
      "     or written; nothing is written\n"
      "  3  a run broke a rule of the host protocol (the message names it); nothing is\n"
      "     written\n"
      "\n"
      "Examples:\n"
      "  orvel-host examples/floor-plan.json examples/tour.orvel\n"
      "  printf 'C2LW 7 0.5\\n' | orvel-host --out wide.json examples/floor-plan.json\n"
      "\n"
      "The script language and every command's answers: docs/scripts.md; drawing files:\n"
      "docs/drawing-format.md.\n";
  return text;
}

std::string versionText() {
#ifdef _WIN32
  const char* build = "Windows build: dfx32.exe loading orvel.dll";
#else
  const char* build = "native build: loading orvel.so";
#endif
  return std::string("orvel-host ") + ORVEL_VERSION + ", the stand-in host for ORVEL " +
         ORVEL_VERSION + " (" + build + ")\n";
}

// Runs every line of `in`; stops at the first bad line or broken host rule.
int runScript(std::istream& in, ScriptRunner& runner) {
  std::string line;
  size_t number = 0;
  while (true) {
    LineRead read = readScriptLine(in, &line);
    if (read == LineRead::End) break;
    ++number;
    if (read == LineRead::TooLong) {
      runner.refuseLine(number, "a line longer than " + std::to_string(kMaxScriptLine) + " bytes");
      break;
    }
    if (!runner.runLine(line, number)) break;
  }
  return runner.finish();
}

}  // namespace

int runHostTool(int argc, char** argv) {
  useBinaryStandardStreams();
  if (argc > 1 && std::string(argv[1]) == "check") return runCheckTool(argc - 1, argv + 1);
  if (argc > 1 && std::string(argv[1]) == "diff") return runDiffTool(argc - 1, argv + 1);
  ToolOptions o;
  // CLI11 reads the command line; the help is our own text, which names
  // every argument and lists the exit codes.
  CLI::App app{"orvel-host"};
  app.set_help_flag();
  app.add_flag("-h,--help", o.help);
  app.add_flag("--version", o.version);
  app.add_option("files", o.files)->expected(0, 64);  // more than two are refused below
  app.add_flag("--empty", o.empty);
  std::string outPath;
  CLI::Option* outOption = app.add_option("--out", outPath)->type_name("FILE");
  app.add_flag("--trace", o.trace);
  app.add_option("--next-timing", o.timing)
      ->type_name("WHEN")
      ->check(CLI::IsMember({"after-return", "inside"}));
  app.add_option("--plugin", o.plugin)->type_name("PATH");
  // The options are written --name on every platform; under Wine the files
  // are Unix paths, which the Windows style ("/name") would take for options.
  app.allow_windows_style_options(false);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    std::cerr << "orvel-host: " << e.what() << " (orvel-host --help lists the options)\n";
    return kExitBadInput;
  }
  if (o.help) {
    std::cout << helpText();
    return kExitOk;
  }
  if (o.version) {
    std::cout << versionText();
    return kExitOk;
  }

  if (outOption->count() > 0) o.out = outPath;
  if (o.files.size() > 2) {
    std::cerr << "orvel-host: " << visibleBytes(o.files[2])
              << ": one file too many: give DRAWING [SCRIPT], or --empty [SCRIPT]\n";
    return kExitBadInput;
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
      std::cerr << "orvel-host: give a drawing file, or --empty (orvel-host --help shows how)\n";
      return kExitBadInput;
    }
    drawingPath = o.files[0];
    if (o.files.size() > 1) scriptPath = o.files[1];
  }

  standin::Host host;
  host.options.describeCalls = o.trace;
  host.options.timing = o.timing == "inside" ? standin::NextTiming::FromInsideReqData
                                             : standin::NextTiming::AfterReturn;
  if (!drawingPath.empty()) {
    std::string error;
    if (!loadDrawingFile(drawingPath, host, &error)) {
      std::cerr << visibleBytes(error) << "\n";
      return kExitBadInput;
    }
  }
  std::string scriptName = scriptPath == "-" ? "<stdin>" : scriptPath;
  std::ifstream scriptFile;
  if (scriptPath != "-") {
    std::string error;
    std::ifstream scan;
    if (!openScript(scriptPath, &scriptFile, &error) || !openScript(scriptPath, &scan, &error)) {
      std::cerr << visibleBytes(error) << "\n";
      return kExitBadInput;
    }
    // Every file the run is to write is checked before any line runs.
    if (!OutputPlan::checkScriptSaves(scan, scriptName, &error)) {
      std::cerr << visibleBytes(error) << "\n";
      return kExitBadInput;
    }
  }
  if (std::string error; o.out && !checkOutputPath(*o.out, &error)) {
    std::cerr << "orvel-host: --out " << visibleBytes(error) << "\n";
    return kExitBadInput;
  }
  std::string pluginPath = o.plugin.empty() ? standin::defaultPluginPath() : o.plugin;
  std::string loadError;
  standin::LoadedPlugin plugin = standin::loadPlugin(pluginPath, &loadError);
  if (!plugin.ok()) {
    std::cerr << "orvel-host: cannot load the plug-in " << pluginPath << ": " << loadError << "\n";
    return kExitBadInput;
  }
  host.clearTrace();

  OutputPlan outputs;
  ScriptRunner runner(host, scriptName, std::cout, std::cerr, o.trace, outputs);
  int code = runScript(scriptPath == "-" ? std::cin : scriptFile, runner);
  std::cout.flush();

  // Files only when everything held: a failed script writes nothing.
  if (code == kExitOk) {
    std::string error;
    if ((o.out && !outputs.write(*o.out, host, &error)) || !outputs.commitAll(&error)) {
      std::cerr << "orvel-host: " << visibleBytes(error) << "\n";
      code = kExitBadInput;
    }
  } else if (code == kExitExpectFailed) {
    std::vector<std::string> unwritten = outputs.paths();
    if (o.out) unwritten.push_back(*o.out);
    if (!unwritten.empty()) {
      std::cerr << "orvel-host: an expect failed, so nothing was written:";
      for (const std::string& path : unwritten) std::cerr << " " << visibleBytes(path);
      std::cerr << "\n";
    }
  }
  standin::unloadPlugin(plugin);
  return code;
}

}  // namespace orvel_cli
