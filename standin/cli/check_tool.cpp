// orvel-host check: the validator. Loads any module written for this host
// interface, lists what it registered, and runs every command many times on
// one drawing: random answers of each request's kind, a cancel at every
// request, both step timings, undo after every undoable run. Every host rule
// is checked on every run; each command gets a fresh host and a fresh load,
// so the runs of one command, from the start, are the replay of any break.
// Loading (with the about entry) and each command run in a worker process of
// their own (check_isolation.h): a module that crashes, ends the process or
// never returns breaks a rule there, and the validator goes on. With
// --replay-dir each break's replay is shrunk and written as a pair of files
// the tool runs (replay_shrink.h); --junit writes the results for a CI
// system (junit_report.h).
#include "standin/cli/check_tool.h"

#include <CLI/CLI.hpp>
#ifdef _WIN32
#include <process.h>
#endif
#include <cctype>
#include <optional>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>

#include "standin/cli/seed_option.h"
#include "standin/validator/check_drawing.h"
#include "standin/validator/check_isolation.h"
#include "standin/validator/check_results.h"
#include "standin/validator/check_worlds.h"
#include "standin/validator/check_worker.h"
#include "standin/validator/junit_report.h"
#include "standin/validator/module_block.h"
#include "standin/validator/module_imports.h"
#include "standin/validator/replay_pair.h"
#include "standin/validator/replay_shrink.h"
#include "standin/drawing/drawing_file.h"
#include "standin/script/exit_code.h"
#include "standin/drawing/file_io.h"
#include "standin/drawing/shown_text.h"
#include "standin/host/loader.h"

namespace standin::cli {

struct CheckOptions {
  std::string plugin;
  uint64_t seed = 0;
  bool seedFromClock = false;  // no --seed given: the workers must be told it
  int runs = 40;
  double timeout = 0;
  int maxCalls = 4096;
  bool inProcess = false;
  std::string drawingPath;
  std::string saveDrawing;
  std::string junit;
  std::string replayDir;
  // A worker's own (Windows): the part it runs and the pipe it reports to.
  std::string workerPart;  // load, a command's index, or trial
  std::string workerPipe;
  std::string workerTrial;  // a trial's pair, NAME.json and NAME.orvel
  uint32_t workerRule = 0;
};

namespace {

constexpr double kDefaultTimeout = 10;

// What check --help says before its usage.
const char* const kAbout =
    "orvel-host check: the validator. Loads a module written for this host interface, lists its "
    "commands and about entry, and runs every command many times in every world (the given "
    "drawing, if any, and drawings of every shape made from the seed), with random answers, a "
    "cancel at every request, both step timings, the records moved between runs and undo after "
    "every undoable run, checking every host rule. Loading and each command run in a process of "
    "their own: a module that crashes, ends the process or runs past the time-out breaks a "
    "rule, and the check goes on with the next command.";

// Seconds as a command line takes them again ("10", "0.5").
std::string secondsWord(double seconds) {
  std::ostringstream s;
  s << seconds;
  return s.str();
}

// check's options, on the subcommand `app`.
void declareOptions(CLI::App& app, CheckOptions& o, SharedOptions& shared) {
  app.add_option("DRAWING", o.drawingPath, "the drawing file (JSON) to run on")->type_name("");
  addPluginOption(app, shared,
                  "the module to check: this one; else the one $ORVEL_PLUGIN names; else the "
                  "plug-in beside this program");
  addSeedOption(app, shared.seed);
  withinRange(app,
              app.add_option("--runs", o.runs, "runs of each command")
                  ->type_name("N")
                  ->capture_default_str(),
              1, 100000);
  addTimeoutOption(app, shared, "the longest a run may take, in seconds; a run past it is stopped")
      ->default_str(secondsWord(kDefaultTimeout));
  withinRange(app,
              app.add_option("--max-calls", o.maxCalls,
                             "the most handler and step calls one run may make before it is cut "
                             "off as never ending")
                  ->type_name("N")
                  ->capture_default_str(),
              1, 100000);
  app.add_flag("--in-process", o.inProcess,
               "run everything in this one process, for a debugger: a module that crashes or "
               "hangs then takes the check with it");
  app.add_option("--save-drawing", o.saveDrawing,
                 "write the worlds the runs start from, for the replays: the first to FILE, each "
                 "other one beside it with its name before the extension (FILE-empty.json)")
      ->type_name("FILE");
  app.add_option("--junit", o.junit,
                 "also write the results as JUnit XML to FILE, for CI systems: a test case for "
                 "loading, the about entry and each command, a failure per rule broken")
      ->type_name("FILE");
  app.add_option("--replay-dir", o.replayDir,
                 "write each break's replay to DIR as a drawing and a script (NAME.json, "
                 "NAME.orvel) that the tool runs as they are, shrunk to the fewest runs, "
                 "entities, layers, variables and answers that still break the rule")
      ->type_name("DIR");
  app.add_option("--worker-part", o.workerPart)->group("");
  app.add_option("--worker-pipe", o.workerPipe)->group("");
  app.add_option("--worker-trial", o.workerTrial)->group("");
  app.add_option("--worker-rule", o.workerRule)->group("");
  describeHelp(app, {kAbout, {}, ExitsOf::Check, ""});
}

// The options given, read; false when one is wrong (the message is out).
bool readOptions(CheckOptions& o, const SharedOptions& shared) {
  o.plugin = shared.plugin;
  o.timeout = shared.timeout.value_or(kDefaultTimeout);
  std::optional<uint64_t> seed;
  if (std::string error; !readSeed(shared.seed, &seed, &error)) {
    commandLineError("check", error);
    return false;
  }
  o.seed = seed ? *seed : clockSeed();
  o.seedFromClock = !seed;
  return true;
}

std::string counted(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "OneExitCall (20 runs), CallAfterCmdEnd (20 runs)"
std::string ruleCounts(const std::vector<Break>& list) {
  std::string out;
  for (size_t k = 0; k < list.size(); ++k)
    out += std::string(k ? ", " : "") + standin::ruleName(list[k].rule) + " (" +
           counted(static_cast<uint64_t>(list[k].runsBroken), "run", "runs") + ")";
  return out;
}

void printUnitLine(const UnitResult& r) {
  std::cout << visibleBytes(r.name) << ": " << counted(static_cast<uint64_t>(r.runs), "run", "runs")
            << ", ";
  if (r.breaks.empty())
    std::cout << "no rule broken";
  else
    std::cout << r.breaks.size() << (r.breaks.size() == 1 ? " rule" : " rules")
              << " broken: " << ruleCounts(r.breaks);
  if (!r.notes.empty()) std::cout << "; noted: " << ruleCounts(r.notes);
  std::cout << std::endl;
}

std::string replayFile(const std::string& dir, const std::string& name) {
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool makeReplayDir(const std::string& dir, std::string* error);
bool writeText(const std::string& path, const std::string& text, std::string* error);

// A unit's name as a file's: letters, digits, - and _, the rest as _.
std::string fileWord(const std::string& unit) {
  std::string word;
  for (char c : unit)
    word += std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' ? c : '_';
  return word;
}

// The most of a unit's output the report shows: lines, and bytes a line.
constexpr size_t kOutputLines = 20;
constexpr size_t kOutputLineBytes = 200;

// What the module wrote in the unit's part, apart from the report's own
// lines: labelled, each line marked, at most kOutputLines of them; with
// --replay-dir the whole text goes to DIR/UNIT-output.txt. False, with the
// message out, when that file cannot be written.
bool printUnitOutput(const std::string& replayDir, const UnitResult& r) {
  if (r.output.empty()) return true;
  std::vector<std::string> lines;
  for (size_t at = 0; at < r.output.size();) {
    size_t end = r.output.find('\n', at);
    if (end == std::string::npos) end = r.output.size();
    lines.push_back(r.output.substr(at, end - at));
    at = end + 1;
  }
  std::cout << "  " << visibleBytes(r.name) << " wrote "
            << counted(lines.size(), "line", "lines") << " (the module's standard output and error):\n";
  for (size_t k = 0; k < lines.size() && k < kOutputLines; ++k)
    std::cout << "  | " << visibleBytes(lines[k].substr(0, kOutputLineBytes))
              << (lines[k].size() > kOutputLineBytes ? " ..." : "") << "\n";
  std::string whole;
  if (!replayDir.empty()) {
    std::string error;
    whole = replayFile(replayDir, fileWord(r.name) + "-output.txt");
    if (!makeReplayDir(replayDir, &error) || !writeText(whole, r.output, &error)) {
      std::cerr << "orvel-host: " << visibleBytes(error) << "\n";
      return false;
    }
  }
  if (lines.size() > kOutputLines)
    std::cout << "  | ... " << counted(lines.size() - kOutputLines, "more line", "more lines")
              << (whole.empty() ? " (--replay-dir DIR keeps the whole text)" : ": the whole text in " + whole)
              << "\n";
  else if (!whole.empty())
    std::cout << "  | (also in " << whole << ")\n";
  std::cout.flush();
  return true;
}

// A word of a replay's command line as the platform's shell takes it:
// natively a POSIX shell's, quoted where it holds more than plain words;
// under Windows cmd.exe's, in double quotes as the C run-time splits them.
std::string shellWord(const std::string& text) {
  bool plain = !text.empty();
  for (char c : text)
    plain = plain && (std::isalnum(static_cast<unsigned char>(c)) != 0 ||
                      std::strchr("/._-+=:,@%", c) != nullptr);
#ifdef _WIN32
  for (char c : text) plain = plain && std::strchr("=,%", c) == nullptr;
  return plain ? text : runtimeQuoted(text);
#else
  if (plain) return text;
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
#endif
}

// The program as a replay's line names it: the tool's own name on each
// platform (under Windows the host's, dfx32.exe).
#ifdef _WIN32
constexpr const char* kToolName = "dfx32.exe";
constexpr const char* kNoScript = "NUL";  // an empty script
#else
constexpr const char* kToolName = "orvel-host";
constexpr const char* kNoScript = "/dev/null";
#endif

// "orvel-host [--timeout S] --plugin MODULE DRAWING SCRIPT": a run past the
// time-out is replayed with the same time-out.
std::string replayLine(const CheckOptions& o, const std::string& module, standin::Rule rule,
                       const std::string& drawing, const std::string& script) {
  std::string line = kToolName;
  if (rule == standin::Rule::RunTimedOut) line += " --timeout " + secondsWord(o.timeout);
  return line + " --plugin " + shellWord(module) + " " + drawing + " " + script;
}

bool writeText(const std::string& path, const std::string& text, std::string* error) {
  OutputFile out;
  if (!out.begin(path, error)) return false;
  out.write(text);
  return out.finishWriting(error) && out.commit(error);
}

// "BREAK-OneExitCall": the command's name in letters, digits, - and _, then
// the rule; a second use of a name gets "-2", and so on.
std::string replayName(const std::string& unit, standin::Rule rule, std::set<std::string>& used) {
  std::string base;
  for (char c : unit)
    base += std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' ? c : '_';
  base += std::string("-") + standin::ruleName(rule);
  std::string name = base;
  for (int k = 2; !used.insert(name).second; ++k) name = base + "-" + std::to_string(k);
  return name;
}

// The most trials of a time-out's shrinking: each that still hangs takes
// the time-out. Enough for the clock, the host lines (timing, records) and
// the breaking run's drawing down to its one run.
constexpr int kTimeOutTrials = 14;

// Shrinks the break's replay, writes it as NAME.json and NAME.orvel, and
// prints its command line and script.
bool writeReplay(const CheckOptions& o, const TrialSetup& trials, const DrawingFile& drawing,
                 const std::string& unit, Break& b, std::set<std::string>& used,
                 std::string* error) {
  const std::string& module = trials.module;
  ReplayPair start{drawing, b.script};
  // A trial that still breaks a time-out takes the time-out: those get few.
  const int mostTrials = b.rule == standin::Rule::RunTimedOut ? kTimeOutTrials : 400;
  ShrinkResult shrunk = shrinkReplay(
      start, unit, [&](const ReplayPair& p) { return replayBreaks(trials, p, b.rule); },
      mostTrials);
  const std::string name = replayName(unit, b.rule, used);
  const std::string json = replayFile(o.replayDir, name + ".json");
  const std::string script = replayFile(o.replayDir, name + ".orvel");
  std::string text = "# " + unit + ", run " + std::to_string(b.run) + " of seed " +
                     std::to_string(o.seed) + ": " + standin::ruleName(b.rule) + "\n";
  for (const std::string& line : shrunk.pair.script) text += line + "\n";
  if (!writeText(json, drawingText(shrunk.pair.drawing), error) || !writeText(script, text, error))
    return false;
  b.replay = replayLine(o, module, b.rule, shellWord(json), shellWord(script));
  const DrawingFile& d = shrunk.pair.drawing;
  std::cout << "  replay: " << b.replay << "\n";
  const RunsAndAnswers runs = countRuns(shrunk.pair, unit);
  if (shrunk.reproduces)
    std::cout << "    (shrunk in "
              << counted(static_cast<uint64_t>(shrunk.trials), "trial", "trials") << " to "
              << counted(d.entities.size(), "entity", "entities") << ", "
              << counted(d.layers.size(), "layer", "layers") << ", "
              << counted(d.variables.size(), "variable", "variables") << ", "
              << counted(runs.runs, "run", "runs") << " with "
              << counted(runs.answers, "answer", "answers") << ")\n";
  else
    std::cout << "    (written whole: the tool's own run of it does not break the rule, which "
                 "the check alone sees)\n";
  for (const std::string& line : shrunk.pair.script) std::cout << "    " << line << "\n";
  b.script = shrunk.pair.script;  // the JUnit file's replay too
  return true;
}

// The worlds the runs start from: the file's drawing, when one is given,
// then those made from the seed; false, with the message out, when the
// file cannot be read.
bool loadStartDrawing(const CheckOptions& o, CheckSetup& setup) {
  if (o.drawingPath.empty()) {
    setup.worlds = checkWorlds(o.seed, nullptr);
    return true;
  }
  std::string error;
  standin::Host read;
  if (!loadDrawingFile(o.drawingPath, read, &error)) {
    std::cerr << error << "\n";
    return false;
  }
  DrawingFile given = captureDrawing(read);
  setup.worlds = checkWorlds(o.seed, &given);
  return true;
}

// Where --save-drawing writes a world: the first to FILE itself, each
// other one beside it with the world's name before the extension
// (drawing.json, drawing-empty.json); standard output takes the first alone.
std::string savedWorldPath(const std::string& file, const CheckSetup& setup, size_t world) {
  if (world == 0) return file;
  if (file == "-") return {};
  const std::string& name = setup.worlds[world].name;
  size_t slash = file.find_last_of("/\\");
  size_t dot = file.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
      dot == (slash == std::string::npos ? 0 : slash + 1))
    return file + "-" + name;
  return file.substr(0, dot) + "-" + name + file.substr(dot);
}

// --save-drawing: the worlds the runs start from, each written all or nothing.
bool saveStartDrawing(const CheckOptions& o, const CheckSetup& setup) {
  for (size_t w = 0; w < setup.worlds.size(); ++w) {
    const std::string path = savedWorldPath(o.saveDrawing, setup, w);
    if (path.empty()) continue;
    std::string error;
    standin::Host start;
    applyDrawing(setup.worlds[w].drawing, start);
    OutputFile out;
    bool written = out.begin(path, &error);
    if (written) writeDrawing(start, out);
    if (!written || !out.finishWriting(&error) || !out.commit(&error)) {
      std::cerr << "orvel-host: " << error << "\n";
      return false;
    }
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

// The report's files, checked before the long work; false, with the
// message out, when one cannot be written.
bool outputsUsable(const CheckOptions& o) {
  if (o.saveDrawing == "-" && o.junit == "-") {
    std::cerr
        << "orvel-host: check: --save-drawing and --junit cannot both go to standard output\n";
    return false;
  }
  if (std::string error; !o.junit.empty() && !checkOutputPath(o.junit, &error)) {
    std::cerr << "orvel-host: " << error << "\n";
    return false;
  }
  if (!o.replayDir.empty()) {
    // The folder is made when the first replay is written: a run that fails
    // before, or finds nothing, leaves none behind. Until then its nearest
    // folder that exists is the one to write in.
    std::error_code failed;
    std::string folder = o.replayDir;
    for (std::filesystem::path p = std::filesystem::absolute(o.replayDir, failed);
         !failed && !std::filesystem::exists(p, failed) && p.has_relative_path();
         p = p.parent_path())
      folder = p.parent_path().string();
    if (std::string error; !checkOutputPath(replayFile(folder, "replay.orvel"), &error)) {
      std::cerr << "orvel-host: --replay-dir " << visibleBytes(error) << "\n";
      return false;
    }
  }
  return true;
}

// --replay-dir, made before its first file.
bool makeReplayDir(const std::string& dir, std::string* error) {
  std::error_code failed;
  std::filesystem::create_directories(dir, failed);
  if (!failed) return true;
  *error = "--replay-dir " + dir + ": cannot be made: " + failed.message();
  return false;
}

// What the units found, as the JUnit file and the closing line take it.
struct Findings {
  std::vector<UnitResult> units;
  uint64_t runs = 0, rulesBroken = 0;
};

// Each unit's notes and breaks, a break with its replay (shrunk and written
// with --replay-dir); false, with the message out, when a replay cannot be
// written.
bool reportFindings(const CheckOptions& o, const TrialSetup& trials, const CheckSetup& setup,
                    const std::vector<std::string>& units, const ResultCollector& results,
                    Findings* found) {
  const std::string& path = trials.module;
  std::set<std::string> usedNames;
  bool replayDirMade = false;
  for (const std::string& unit : units) {
    found->units.push_back(results.result(unit));
    UnitResult& r = found->units.back();
    found->runs += static_cast<uint64_t>(r.runs);
    found->rulesBroken += r.breaks.size();
    // Notes first, each once: a convention of this host's modules that the
    // module does otherwise, which breaks nothing.
    for (const Break& b : r.notes)
      std::cout << "\n"
                << visibleBytes(r.name) << ", run " << b.run << " of seed " << o.seed << ": note, "
                << standin::ruleName(b.rule) << ": " << standin::ruleMessage(b.rule)
                << (b.detail.empty() ? "" : ": " + visibleBytes(b.detail))
                << " (a convention, not a break)\n";
    for (Break& b : r.breaks) {
      std::cout << "\n"
                << visibleBytes(r.name) << ", run " << b.run << " of seed " << o.seed << ": "
                << standin::ruleName(b.rule) << ": " << standin::ruleMessage(b.rule)
                << (b.detail.empty() ? "" : ": " + visibleBytes(b.detail)) << "\n";
      if (b.script.empty()) {
        // The tool judges loading and unloading as the check does: the
        // replay is the load, with an empty script.
        b.replay = replayLine(o, path, b.rule, "--empty", kNoScript);
        std::cout << "  replay: " << b.replay
                  << "\n    (it broke while loading or unloading: the replay loads the module)\n";
        continue;
      }
      if (!o.replayDir.empty()) {
        std::string error;
        if (!replayDirMade && !(replayDirMade = makeReplayDir(o.replayDir, &error))) {
          std::cerr << "orvel-host: " << visibleBytes(error) << "\n";
          return false;
        }
        if (!writeReplay(o, trials, setup.worlds[b.world].drawing, r.name, b, usedNames, &error)) {
          std::cerr << "orvel-host: " << error << "\n";
          return false;
        }
        continue;
      }
      // The world the run met: the file --save-drawing wrote it to, or
      // where it would.
      const std::string saved =
          o.saveDrawing.empty() ? std::string() : savedWorldPath(o.saveDrawing, setup, b.world);
      const std::string drawing =
          !saved.empty() && saved != "-"
              ? shellWord(saved)
              : b.world == 0 && !o.drawingPath.empty() ? shellWord(o.drawingPath)
                                                       : std::string("DRAWING");
      b.replay = replayLine(o, path, b.rule, drawing, "SCRIPT");
      std::cout << "  replay: " << b.replay;
      if (drawing == "DRAWING")
        std::cout << " (DRAWING is world " << setup.worlds[b.world].name
                  << ": --save-drawing FILE.json writes it as "
                  << savedWorldPath("FILE.json", setup, b.world) << ")";
      std::cout << ", where SCRIPT is:\n";
      for (const std::string& line : b.script) std::cout << "    " << line << "\n";
    }
  }
  return true;
}

// A request kind as the summary names it.
std::string kindShown(int32_t kind) {
  if (kind == standin::Host::kColorDialog) return "colour dialog";
  if (const char* name = standin::requestKindName(kind)) return name;
  return "kind " + std::to_string(kind);
}

// "FS2FS met worlds mix, empty, ...; answered fill style, integer; cancelled
// at requests 1, 2, and again after a cancel; timings after-return, inside"
void printTried(const UnitResult& r, const CheckSetup& setup) {
  const TriedInRuns& t = r.tried;
  std::cout << visibleBytes(r.name) << " met ";
  const char* sep = " (";
  if (t.worlds.size() == setup.worlds.size()) {
    std::cout << "every world";
  } else {
    std::cout << counted(t.worlds.size(), "world", "worlds");
    for (size_t w : t.worlds) {
      std::cout << sep << (w < setup.worlds.size() ? setup.worlds[w].name : "?");
      sep = ", ";
    }
    std::cout << (t.worlds.empty() ? "" : ")");
  }
  std::cout << "; answered ";
  sep = "";
  for (int32_t kind : t.kinds) {
    std::cout << sep << kindShown(kind);
    sep = ", ";
  }
  if (t.kinds.empty()) std::cout << "no request";
  std::cout << "; cancelled " << (t.cancelledAt.empty() ? "none" : "at request");
  if (t.cancelledAt.size() > 1) std::cout << "s";
  sep = " ";
  for (int at : t.cancelledAt) {
    std::cout << sep << at;
    sep = ", ";
  }
  if (t.cancelledAgain) std::cout << ", and again after a cancel";
  std::cout << (t.timings.empty() ? "; no run ended" : "; timings");
  sep = " ";
  for (int timing : t.timings) {
    std::cout << sep << (timing == 0 ? "after-return" : "inside");
    sep = ", ";
  }
  if (!t.recordMoves.empty())
    std::cout << "; records moved at every run's start"
              << (t.recordMoves.count(2) != 0 ? " and at requests" : "");
  std::cout << "\n";
}

// --junit: the results as JUnit XML, all or nothing.
bool writeJunit(const std::string& file, const JunitRun& report) {
  std::string error;
  if (writeText(file, junitXml(report), &error)) return true;
  std::cerr << "orvel-host: " << error << "\n";
  return false;
}

// Asked before loading: a loader may fail on a missing import without
// naming it, or (Wine's) load the module and stop the program at the call.
// Empty when every import is provided, else why the module is refused.
std::string refusedImports(const std::string& path) {
  std::string missing = missingHostImports(path);
  if (missing.empty()) return {};
  return path + " imports host operations that this host does not provide: " + missing;
}

// Why loading gave no module this check takes (one that loads, with no
// more commands than it checks); empty when it did.
std::string notCheckable(const ResultCollector& results, const std::string& path) {
  if (results.loadFailed())
    return "cannot load the module " + path + ": " + results.loadError();
  if (results.namesListed() > kMostCommands)
    return path + " registers " + std::to_string(results.namesListed()) +
           " commands, more than the " + std::to_string(kMostCommands) + " this check takes";
  return {};
}

// A module refused before any run: the message, and the JUnit file's one
// failing test case; returns `code`.
int refuse(const CheckOptions& o, const std::string& path, const std::string& why, int code) {
  std::cout.flush();
  std::cerr << "orvel-host: " << visibleBytes(why) << "\n";
  JunitRun report{path, o.seed, {}, why};
  if (!o.junit.empty() && !writeJunit(o.junit, report)) return kExitBadInput;
  return code;
}

// A worker's own work (Windows): its part, or a trial of a pair.
int runWorker(const CheckOptions& o, const CheckSetup& setup) {
  if (o.workerPart == "trial") {
    ReplayPair pair;
    std::string error;
    if (!readPairFiles(o.workerTrial, &pair, &error) || o.workerRule >= standin::kRuleCount) {
      std::cerr << "orvel-host: check: " << error << "\n";
      return kExitOwnFailure;
    }
    const standin::Rule rule = standin::kAllRules[o.workerRule];
    return runAsWorker(o.workerPipe, [&](EventSink& sink) { runTrial(setup.path, pair, rule, sink); });
  }
  PartChoice part;
  part.load = o.workerPart == "load";
  if (!part.load) part.index = std::strtoul(o.workerPart.c_str(), nullptr, 10);
  return runAsWorker(o.workerPipe, [&](EventSink& sink) { runPart(setup, part, sink); });
}

// Under Windows the folder where trials hand their pairs to a worker,
// removed with all in it at the end; natively none is needed.
class ScratchFolder {
 public:
  bool make(std::string* path) {
#ifdef _WIN32
    std::error_code failed;
    std::filesystem::path base = std::filesystem::temp_directory_path(failed);
    for (int k = 0; !failed && k < 100; ++k) {
      std::filesystem::path p =
          base / ("orvel-check-" + std::to_string(_getpid()) + "-" + std::to_string(k));
      if (std::filesystem::create_directory(p, failed)) {
        path_ = p;
        *path = p.string();
        return true;
      }
    }
    std::cerr << "orvel-host: check: no folder for the trials in " << base.string() << ": "
              << failed.message() << "\n";
    return false;
#else
    (void)path;
    return true;
#endif
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::filesystem::path path_;
};

}  // namespace

// The command line a worker started afresh (under Windows) is given: the
// check's own, and the seed printed, also when it came from the clock.
static std::vector<std::string> workerArgs(const CheckOptions& o, int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (o.seedFromClock) {
    args.push_back("--seed");
    args.push_back(std::to_string(o.seed));
  }
  return args;
}

int checkModule(CheckOptions& o, int argc, char** argv) {

  CheckSetup setup;
  setup.seed = o.seed;
  setup.runs = o.runs;
  setup.maxCalls = o.maxCalls;
  if (!loadStartDrawing(o, setup)) return kExitBadInput;
  const std::string& path = setup.path = o.plugin.empty() ? standin::defaultPluginPath() : o.plugin;
  if (!o.workerPart.empty()) return runWorker(o, setup);
  if (!outputsUsable(o)) return kExitBadInput;
  if (!o.saveDrawing.empty() && !saveStartDrawing(o, setup)) return kExitBadInput;
  // The drawing or the JUnit file on standard output: the report goes to
  // standard error.
  if (o.saveDrawing == "-" || o.junit == "-") std::cout.rdbuf(std::cerr.rdbuf());
  std::cout << "orvel-host check: " << path << ", seed " << o.seed << ", "
            << counted(static_cast<uint64_t>(o.runs), "run", "runs") << " of each command on "
            << (o.drawingPath.empty() ? "" : o.drawingPath + " and ")
            << counted(setup.worlds.size() - (o.drawingPath.empty() ? 0 : 1), "generated world",
                       "generated worlds");
  const char* sep = " (";
  for (const World& w : setup.worlds) {
    std::cout << sep << w.name;
    sep = ", ";
  }
  std::cout << ")" << std::endl;

  if (std::string why = refusedImports(path); !why.empty())
    return refuse(o, path, why, kExitHostRule);

  TrialSetup trials{path, {}, o.timeout, {}};
  WorkerStart& start = trials.start;
  start.checkArgs = workerArgs(o, argc, argv);
  ScratchFolder scratch;
  if (!scratch.make(&trials.scratch)) return kExitOwnFailure;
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
  if (std::string why = notCheckable(results, path); !why.empty())
    return refuse(o, path, why, kExitBadInput);
  printRegistration(results);
  std::vector<std::string> units = {kLoadUnit};
  if (results.hasAbout() || results.result(kAboutUnit).runs > 0) units.push_back(kAboutUnit);
  for (const std::string& unit : units) printUnitLine(results.result(unit));
  if (!printUnitOutput(o.replayDir, results.result(kLoadUnit))) return kExitBadInput;
  for (size_t i = 0; i < results.names().size(); ++i) {
    PartChoice part{false, i, results.names()[i]};
    runPart(part);
    units.push_back(commandUnit(part.name));
    printUnitLine(results.result(units.back()));
    if (!printUnitOutput(o.replayDir, results.result(units.back()))) return kExitBadInput;
  }

  // The replay of each break, and the report of it.
  Findings found;
  if (!reportFindings(o, trials, setup, units, results, &found)) return kExitBadInput;
  std::vector<UnitResult>& all = found.units;
  const uint64_t runsDone = found.runs, rulesBroken = found.rulesBroken;
  const int code = rulesBroken > 0 ? kExitHostRule : kExitOk;
  if (!o.junit.empty() && !writeJunit(o.junit, {path, o.seed, all, {}})) return kExitBadInput;
  std::cout << "\n";
  for (const UnitResult& r : all)
    if (r.name != kLoadUnit && r.name != kAboutUnit) printTried(r, setup);
  std::cout << "orvel-host check: " << counted(results.names().size(), "command", "commands")
            << ", " << counted(runsDone, "run", "runs") << ", "
            << counted(rulesBroken, "rule broken", "rules broken") << ": exit " << code
            << (code == kExitOk ? ", the module kept every host rule checked"
                                : ", a host rule broke")
            << std::endl;
  return code;
}

CheckCommand::CheckCommand(CLI::App& app, SharedOptions& shared)
    : app_(app.add_subcommand("check", "check a module against the host rules")),
      shared_(shared),
      o_(std::make_unique<CheckOptions>()) {
  declareOptions(*app_, *o_, shared);
}

CheckCommand::~CheckCommand() = default;

int CheckCommand::run(int argc, char** argv) {
  if (!readOptions(*o_, shared_)) return kExitBadInput;
  try {
    return checkModule(*o_, argc, argv);
  } catch (const WorkerNotStarted& failed) {
    std::cout.flush();
    std::cerr << "orvel-host: check: the check itself failed, not the module: " << failed.why
              << "\n";
    return kExitOwnFailure;
  }
}

}  // namespace standin::cli
