// orvel-host check: the validator. Loads any module written for this host
// interface, lists what it registered, and runs every command many times on
// one drawing: random answers of each request's kind, a cancel at every
// request, both step timings, undo after every undoable run. Every host rule
// is checked on every run; each command gets a fresh host and a fresh load,
// so the runs of one command, from the start, are the replay of any break.
// Loading (with the about entry) and each command run in a worker process of
// their own (check_isolation.h): a module that crashes, ends the process or
// never returns breaks a rule there, and the validator goes on.
#include "standin/cli/check/check_tool.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <iostream>

#include "standin/cli/change_report.h"
#include "standin/cli/check/check_drawing.h"
#include "standin/cli/check/check_isolation.h"
#include "standin/cli/check/check_results.h"
#include "standin/cli/check/check_worker.h"
#include "standin/cli/check/module_block.h"
#include "standin/cli/check/module_imports.h"
#include "standin/cli/drawing_file.h"
#include "standin/cli/file_io.h"
#include "standin/cli/script/script_runner.h"
#include "standin/loader.h"

namespace orvel_cli {

namespace {

struct CheckOptions {
  std::string plugin;
  uint64_t seed = 0;
  bool seedGiven = false;
  int runs = 40;
  double timeout = 10;
  int maxCalls = 4096;
  bool inProcess = false;
  std::string drawingPath;
  std::string saveDrawing;
  // A worker's own (Windows): the part it runs and the pipe it reports to.
  std::string workerPart;
  std::string workerPipe;
};

int parse(int argc, char** argv, CheckOptions& o) {
  CLI::App app{
      "orvel-host check: the validator. Loads a module written for this host interface, lists its "
      "commands\nand about entry, and runs every command many times on a drawing (the given one, "
      "or a generated\nmix), with random answers, a cancel at every request, both step timings "
      "and undo after every\nundoable run, checking every host rule. Loading and each command "
      "run in a process of their\nown: a module that crashes, ends the process or runs past the "
      "time-out breaks a rule, and\nthe check goes on with the next command.\n"
      "Exit codes: 0 nothing broke, 2 bad input or a module that cannot be loaded, 3 a host rule "
      "broke.",
      "orvel-host check"};
  app.add_option("DRAWING", o.drawingPath, "the drawing file (JSON) to run on")->type_name("");
  app.add_option("--plugin", o.plugin,
                 "the module to check (default: the plug-in beside this program, or "
                 "$ORVEL_PLUGIN)")
      ->type_name("PATH");
  app.add_option("--seed", o.seed, "the seed of the random answers (default: from the clock)")
      ->type_name("N")
      ->each([&](const std::string&) { o.seedGiven = true; });
  app.add_option("--runs", o.runs, "runs of each command (default 40)")
      ->type_name("N")
      ->check(CLI::Range(1, 100000));
  app.add_option("--timeout", o.timeout,
                 "the longest a run may take, in seconds (default 10); a run past it is stopped")
      ->type_name("SECONDS")
      ->check(CLI::Range(0.01, 86400.0));
  app.add_option("--max-calls", o.maxCalls,
                 "the most handler and step calls one run may make before it is cut off as "
                 "never ending (default 4096)")
      ->type_name("N")
      ->check(CLI::Range(1, 1000000));
  app.add_flag("--in-process", o.inProcess,
               "run everything in this one process, for a debugger: a module that crashes or "
               "hangs then takes the check with it");
  app.add_option("--save-drawing", o.saveDrawing,
                 "write the drawing the runs start from to FILE, for the replays")
      ->type_name("FILE");
  app.add_option("--worker-part", o.workerPart)->group("");
  app.add_option("--worker-pipe", o.workerPipe)->group("");
  app.allow_windows_style_options(false);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e) == 0 ? -1 : kExitBadInput;  // --help
    std::cerr << "orvel-host: check: " << e.what() << " (orvel-host check --help lists them)\n";
    return kExitBadInput;
  }
  return kExitOk;
}

// "OneExitCall (20 runs), CallAfterCmdEnd (20 runs)"
std::string ruleCounts(const std::vector<Break>& list) {
  std::string out;
  for (size_t k = 0; k < list.size(); ++k)
    out += std::string(k ? ", " : "") + standin::ruleName(list[k].rule) + " (" +
           std::to_string(list[k].runsBroken) + (list[k].runsBroken == 1 ? " run)" : " runs)");
  return out;
}

void printUnitLine(const UnitResult& r) {
  std::cout << visibleBytes(r.name) << ": " << r.runs << (r.runs == 1 ? " run" : " runs") << ", ";
  if (r.breaks.empty())
    std::cout << "no rule broken";
  else
    std::cout << r.breaks.size() << (r.breaks.size() == 1 ? " rule" : " rules")
              << " broken: " << ruleCounts(r.breaks);
  if (!r.notes.empty()) std::cout << "; noted: " << ruleCounts(r.notes);
  std::cout << std::endl;
}

// The drawing every run starts from: the file's, or one made from the seed;
// false, with the message out, when the file cannot be read.
bool loadStartDrawing(const CheckOptions& o, CheckSetup& setup) {
  if (o.drawingPath.empty()) {
    setup.drawing = generatedDrawing(o.seed);
    return true;
  }
  std::string error;
  standin::Host read;
  if (!loadDrawingFile(o.drawingPath, read, &error)) {
    std::cerr << error << "\n";
    return false;
  }
  setup.drawing = captureDrawing(read);
  return true;
}

// --save-drawing: the drawing the runs start from, written all or nothing.
bool saveStartDrawing(const CheckOptions& o, const CheckSetup& setup) {
  std::string error;
  standin::Host start;
  applyDrawing(setup.drawing, start);
  OutputFile out;
  bool written = out.begin(o.saveDrawing, &error);
  if (written) writeDrawing(start, out);
  if (!written || !out.finishWriting(&error) || !out.commit(&error)) {
    std::cerr << "orvel-host: " << error << "\n";
    return false;
  }
  return true;
}

// What loading showed of the module: its commands, a fault of its
// registration block, its about entry.
void printRegistration(const ResultCollector& results) {
  if (results.blockSeen()) {
    std::cout << "commands (" << results.names().size() << "):";
    for (const std::string& name : results.names()) std::cout << " " << visibleBytes(name);
    std::cout << "\n";
    if (!results.blockProblem().empty())
      std::cout << "registration block: " << results.blockProblem() << "\n";
    std::cout << "about entry: "
              << (results.hasAbout() ? "\"" + visibleBytes(results.aboutShown()) + "\""
                                     : std::string("none"))
              << "\n";
  } else {
    std::cout << "commands: unknown, the module's process ended while loading\n";
  }
}

// Each unit's notes and breaks, a break with the script that replays it;
// whether anything broke.
bool printFindings(const CheckOptions& o, const std::string& path,
                   const std::vector<std::string>& units, const ResultCollector& results) {
  bool broke = false;
  for (const std::string& unit : units) {
    UnitResult r = results.result(unit);
    // Notes first, each once: a convention of this host's modules that the
    // module does otherwise, which breaks nothing.
    for (const Break& b : r.notes)
      std::cout << "\n"
                << visibleBytes(r.name) << ", run " << b.run << " of seed " << o.seed << ": note, "
                << standin::ruleName(b.rule) << ": " << standin::ruleMessage(b.rule)
                << (b.detail.empty() ? "" : ": " + visibleBytes(b.detail))
                << " (a convention, not a break)\n";
    for (const Break& b : r.breaks) {
      broke = true;
      std::cout << "\n"
                << visibleBytes(r.name) << ", run " << b.run << " of seed " << o.seed << ": "
                << standin::ruleName(b.rule) << ": " << standin::ruleMessage(b.rule)
                << (b.detail.empty() ? "" : ": " + visibleBytes(b.detail)) << "\n";
      if (b.script.empty()) {
        std::cout << "  replay: load the module (it broke while loading or unloading)\n";
        continue;
      }
      std::cout << "  replay: orvel-host --plugin " << path << " "
                << (o.drawingPath.empty() ? "DRAWING (--save-drawing writes it)" : o.drawingPath)
                << " SCRIPT, where SCRIPT is:\n";
      for (const std::string& line : b.script) std::cout << "    " << line << "\n";
    }
  }
  return broke;
}

}  // namespace

int runCheckTool(int argc, char** argv) {
  CheckOptions o;
  if (int code = parse(argc, argv, o); code != kExitOk) return code < 0 ? kExitOk : code;
  if (!o.seedGiven)
    o.seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) %
             1000000007u;

  CheckSetup setup;
  setup.seed = o.seed;
  setup.runs = o.runs;
  setup.maxCalls = o.maxCalls;
  if (!loadStartDrawing(o, setup)) return kExitBadInput;
  const std::string& path = setup.path = o.plugin.empty() ? standin::defaultPluginPath() : o.plugin;
  if (!o.workerPart.empty()) {
    PartChoice part;
    part.load = o.workerPart == "load";
    if (!part.load) part.index = std::strtoul(o.workerPart.c_str(), nullptr, 10);
    return runWorkerPart(setup, part, o.workerPipe);
  }
  if (!o.saveDrawing.empty() && !saveStartDrawing(o, setup)) return kExitBadInput;
  // The drawing on standard output: the report goes to standard error.
  if (o.saveDrawing == "-") std::cout.rdbuf(std::cerr.rdbuf());
  std::cout << "orvel-host check: " << path << ", seed " << o.seed << ", " << o.runs
            << " runs of each command on "
            << (o.drawingPath.empty() ? "the generated drawing" : o.drawingPath) << std::endl;

  // Asked before loading: a loader may fail on a missing import without
  // naming it, or (Wine's) load the module and stop the program at the call.
  std::string missing = missingHostImports(path);
  if (!missing.empty()) {
    std::cerr << "orvel-host: " << path << " imports host operations that this host does not "
              << "provide: " << missing << "\n";
    return kExitHostRule;
  }

  WorkerStart start;
  for (int i = 1; i < argc; ++i) start.checkArgs.emplace_back(argv[i]);
  ResultCollector results;
  auto runPart = [&](const PartChoice& part) {
    if (o.inProcess)
      runPartInProcess(setup, part, results);
    else
      runPartIsolated(setup, start, part, o.timeout, results);
  };

  // Load once to see what the module registered, and what loading and
  // unloading broke.
  runPart(PartChoice{});
  if (results.loadFailed()) {
    std::cerr << "orvel-host: cannot load the module " << path << ": " << results.loadError()
              << "\n";
    return kExitBadInput;
  }
  if (results.namesListed() > kMostCommands) {
    std::cerr << "orvel-host: " << path << " registers " << results.namesListed()
              << " commands, more than the " << kMostCommands << " this check takes\n";
    return kExitBadInput;
  }
  printRegistration(results);
  std::vector<std::string> units = {kLoadUnit};
  if (results.hasAbout() || results.result(kAboutUnit).runs > 0) units.push_back(kAboutUnit);
  for (const std::string& unit : units) printUnitLine(results.result(unit));
  for (size_t i = 0; i < results.names().size(); ++i) {
    PartChoice part{false, i, results.names()[i]};
    runPart(part);
    units.push_back(commandUnit(part.name));
    printUnitLine(results.result(units.back()));
  }

  bool broke = printFindings(o, path, units, results);
  std::cout.flush();
  return broke ? kExitHostRule : kExitOk;
}

}  // namespace orvel_cli
