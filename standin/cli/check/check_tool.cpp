// orvel-host check: the validator. Loads any module written for this host
// interface, lists what it registered, and runs every command many times on
// one drawing: random answers of each request's kind, a cancel at every
// request, both step timings, undo after every undoable run. Every host rule
// is checked on every run; each command gets a fresh host and a fresh load,
// so the runs of one command, from the start, are the replay of any break.
#include "standin/cli/check/check_tool.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <iostream>
#include <map>

#include "standin/cli/check/check_answers.h"
#include "standin/cli/check/check_drawing.h"
#include "standin/cli/check/check_random.h"
#include "standin/cli/check/module_block.h"
#include "standin/cli/check/module_imports.h"
#include "standin/cli/check/seeded_runs.h"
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
  std::string drawingPath;
  std::string saveDrawing;
};

// The first run of a command that broke a rule, with the lines that replay it.
struct Break {
  standin::Rule rule;
  std::string detail;
  int run = 0;
  std::vector<std::string> script;
  int runsBroken = 0;
};

struct CommandResult {
  std::string name;
  int runs = 0;
  std::vector<Break> breaks;  // one per rule, in the order first broken
};

void noteBreaks(CommandResult& result, const std::vector<standin::Violation>& violations, int run,
                const std::vector<std::string>& script) {
  std::vector<standin::Rule> counted;
  for (const standin::Violation& v : violations) {
    bool again = false;
    for (standin::Rule r : counted) again = again || r == v.rule;
    if (again) continue;
    counted.push_back(v.rule);
    Break* known = nullptr;
    for (Break& b : result.breaks)
      if (b.rule == v.rule) known = &b;
    if (known == nullptr) {
      result.breaks.push_back({v.rule, v.detail, run, script, 0});
      known = &result.breaks.back();
    }
    ++known->runsBroken;
  }
}

CommandResult checkCommand(const std::string& name, const DrawingFile& drawing,
                           const std::string& path, uint64_t seed, int runs) {
  CommandResult result{name, 0, {}};
  std::string error;
  Session s(drawing, path, &error);
  if (!s.plugin.ok()) return result;
  s.host.clearTrace();
  SeededRuns seeded(name, seed);
  for (int k = 0; k < runs; ++k) {
    SeededRun run = seeded.run(s.host);
    ++result.runs;
    std::vector<standin::Violation> broken = run.report.violations;
    seeded.undo(s.host, run);
    if (!run.restored) broken.push_back({standin::Rule::UndoRestores, "after " + run.line});
    noteBreaks(result, broken, k + 1, seeded.script());
  }
  return result;
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

int parse(int argc, char** argv, CheckOptions& o) {
  CLI::App app{
      "orvel-host check: the validator. Loads a module written for this host interface, lists its "
      "commands\nand about entry, and runs every command many times on a drawing (the given one, "
      "or a generated\nmix), with random answers, a cancel at every request, both step timings "
      "and undo after every\nundoable run, checking every host rule.\n"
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
  app.add_option("--save-drawing", o.saveDrawing,
                 "write the drawing the runs start from to FILE, for the replays")
      ->type_name("FILE");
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

}  // namespace

int runCheckTool(int argc, char** argv) {
  CheckOptions o;
  if (int code = parse(argc, argv, o); code != kExitOk) return code < 0 ? kExitOk : code;
  if (!o.seedGiven)
    o.seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) %
             1000000007u;

  DrawingFile drawing;
  if (o.drawingPath.empty()) {
    drawing = generatedDrawing(o.seed);
  } else {
    std::string error;
    standin::Host read;
    if (!loadDrawingFile(o.drawingPath, read, &error)) {
      std::cerr << error << "\n";
      return kExitBadInput;
    }
    drawing = captureDrawing(read);
  }
  if (!o.saveDrawing.empty()) {
    std::string error;
    standin::Host start;
    applyDrawing(drawing, start);
    OutputFile out;
    bool written = out.begin(o.saveDrawing, &error);
    if (written) writeDrawing(start, out);
    if (!written || !out.finishWriting(&error) || !out.commit(&error)) {
      std::cerr << "orvel-host: " << error << "\n";
      return kExitBadInput;
    }
  }
  // The drawing on standard output: the report goes to standard error.
  if (o.saveDrawing == "-") std::cout.rdbuf(std::cerr.rdbuf());
  std::string path = o.plugin.empty() ? standin::defaultPluginPath() : o.plugin;
  std::cout << "orvel-host check: " << path << ", seed " << o.seed << ", " << o.runs
            << " runs of each command on "
            << (o.drawingPath.empty() ? "the generated drawing" : o.drawingPath) << "\n";

  // Asked before loading: a loader may fail on a missing import without
  // naming it, or (Wine's) load the module and stop the program at the call.
  std::string missing = missingHostImports(path);
  if (!missing.empty()) {
    std::cerr << "orvel-host: " << path << " imports host operations that this host does not "
              << "provide: " << missing << "\n";
    return kExitHostRule;
  }

  // Load once to see what the module registered, and what loading and
  // unloading broke.
  ModuleBlock block;
  std::string aboutShown;
  std::vector<standin::Violation> atLoad;
  CommandResult about{"about", 0, {}};
  {
    std::string error;
    Session s(drawing, path, &error);
    if (!s.plugin.ok()) {
      std::cerr << "orvel-host: cannot load the module " << path << ": " << error << "\n";
      return kExitBadInput;
    }
    block = readModuleBlock(s.host);
    if (block.hasAbout) {
      size_t shownBefore = s.host.messages().size();
      standin::RunReport r = s.host.runAbout();
      about.runs = 1;
      noteBreaks(about, r.violations, 1, {kCheckClockLine, "about"});
      if (s.host.messages().size() > shownBefore) aboutShown = s.host.messages().back();
    }
    standin::unloadPlugin(s.plugin);
    atLoad = s.host.violationsOutsideRuns();
  }
  std::cout << "commands (" << block.commands.size() << "):";
  for (const std::string& name : block.commands) std::cout << " " << name;
  std::cout << "\n";
  if (!block.problem.empty()) std::cout << "registration block: " << block.problem << "\n";
  std::cout << "about entry: "
            << (block.hasAbout ? "\"" + firstLine(aboutShown) + "\"" : std::string("none")) << "\n";

  std::vector<CommandResult> results;
  CommandResult loading{"load and unload", 1, {}};
  noteBreaks(loading, atLoad, 1, {});
  if (!block.registered) noteBreaks(loading, {{standin::Rule::NotRegistered, "at load"}}, 1, {});
  results.push_back(loading);
  if (block.hasAbout) results.push_back(about);
  for (size_t i = 0; i < block.commands.size(); ++i)
    results.push_back(
        checkCommand(block.commands[i], drawing, path, commandSeed(o.seed, i), o.runs));

  bool broke = false;
  for (const CommandResult& r : results) {
    std::cout << r.name << ": " << r.runs << (r.runs == 1 ? " run" : " runs") << ", ";
    if (r.breaks.empty()) {
      std::cout << "no rule broken\n";
      continue;
    }
    broke = true;
    std::cout << r.breaks.size() << (r.breaks.size() == 1 ? " rule" : " rules") << " broken:";
    for (size_t k = 0; k < r.breaks.size(); ++k)
      std::cout << (k ? "," : "") << " " << standin::ruleName(r.breaks[k].rule) << " ("
                << r.breaks[k].runsBroken << (r.breaks[k].runsBroken == 1 ? " run)" : " runs)");
    std::cout << "\n";
  }
  for (const CommandResult& r : results) {
    for (const Break& b : r.breaks) {
      std::cout << "\n"
                << r.name << ", run " << b.run << " of seed " << o.seed << ": "
                << standin::ruleName(b.rule) << ": " << standin::ruleMessage(b.rule)
                << (b.detail.empty() ? "" : ": " + b.detail) << "\n";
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
  std::cout.flush();
  return broke ? kExitHostRule : kExitOk;
}

}  // namespace orvel_cli
