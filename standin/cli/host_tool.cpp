#include "standin/cli/host_tool.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <optional>

#include "standin/cli/command_line.h"
#include "standin/drawing/drawing_file.h"
#include "standin/drawing/file_io.h"
#include "standin/drawing/interrupts.h"
#include "standin/drawing/progress_line.h"
#include "standin/cli/run_guard.h"
#include "standin/script/output_plan.h"
#include "standin/script/script_file.h"
#include "standin/script/script_runner.h"
#include "standin/drawing/shown_text.h"
#include "standin/validator/module_block.h"
#include "standin/validator/module_fault.h"
#include "standin/validator/module_imports.h"
#include "standin/script/terminal_session.h"
#include "standin/cli/standard_streams.h"
#include "standin/host/host.h"
#include "standin/host/loader.h"

namespace standin::cli {

namespace {

// A report nobody reads: --quiet's.
class NullStream : public std::ostream {
 public:
  NullStream() : std::ostream(&buffer_) {}

 private:
  struct Buffer : std::streambuf {
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  } buffer_;
};

}  // namespace

struct ToolOptions {
  std::optional<std::string> drawing, script;  // DRAWING [SCRIPT], or SCRIPT alone with --empty
  std::vector<std::string> more;               // any file after them: refused
  bool empty = false;
  std::optional<std::string> out;  // given, though perhaps empty
  bool trace = false;
  bool quiet = false;
  bool keepGoing = false;
  std::string timing = "after-return";
  double progressAfter = 1;  // seconds a load or save runs before its progress shows
  // The files given, in their order.
  std::vector<std::string> files() const {
    std::vector<std::string> all;
    for (const std::optional<std::string>& f : {drawing, script})
      if (f) all.push_back(*f);
    all.insert(all.end(), more.begin(), more.end());
    return all;
  }
};

namespace {

// What the tool's --help says before its usage, and after its exit codes.
const char* const kAbout =
    "orvel-host: the stand-in CAD host as a tool. It loads a drawing and the ORVEL plug-in, runs "
    "a script of commands and host actions, and prints each prompt with the answer given, and "
    "what every command changed.";
const char* const kNotes =
    "check and diff come before their own arguments; --plugin and --timeout (check's), and "
    "--seed, may also come before the word. A script or a drawing named check or diff is given "
    "as ./check or ./diff (orvel-host plan.json ./check).\n"
    "\n"
    "From a terminal the tool holds a session: each request is asked at its own prompt (Ctrl-C "
    "cancels it), a fault is reported and the session goes on, help lists the commands, and "
    "Ctrl-D ends it and writes --out (docs/scripts.md, \"At a terminal\").\n"
    "\n"
    "Examples:\n"
    "  orvel-host examples/floor-plan.json examples/tour.orvel\n"
    "  printf 'C2LW 7 0.5\\n' | orvel-host --out wide.json examples/floor-plan.json\n"
    "\n"
    "The script language and every command's answers: docs/scripts.md; drawing files: "
    "docs/drawing-format.md (installed under share/doc/orvel); the manual page: man orvel-host.";

// The form's arguments and options, on the tool's `app`.
void declareOptions(CLI::App& app, ToolOptions& o, SharedOptions& shared) {
  app.add_option("DRAWING", o.drawing,
                 "the drawing file (JSON); - reads it from standard input (the script is then a "
                 "file)")
      ->type_name("");
  app.add_option("SCRIPT", o.script,
                 "the script; left out, or -, the lines are read from standard input. A pipe, a "
                 "FIFO or /dev/stdin is read as it comes, each line run as it arrives; a terminal "
                 "holds a session")
      ->type_name("");
  app.add_option("more", o.more)->expected(0, 64)->group("");  // refused, by name
  app.add_option("-o,--out", o.out,
                 "write the drawing to FILE when the script succeeds (written whole or not at "
                 "all); - is standard output (the report then goes to standard error), /dev/null "
                 "a sink")
      ->type_name("FILE");
  app.add_flag("--trace", o.trace,
               "after each run, every call the plug-in made, its arguments shown by what they "
               "point at, and its result");
  app.add_option("--next-timing", o.timing,
                 "when the host calls a request's next step: after-return (after the handler or "
                 "step has returned) or inside (from inside ReqData)")
      ->type_name("WHEN")
      ->check(CLI::IsMember({"after-return", "inside"}).description(""))
      ->capture_default_str();
  addPluginOption(app, shared,
                  "the plug-in to load; without it $ORVEL_PLUGIN, else the one beside this "
                  "program (installed or built with it)");
  app.add_flag("--empty", o.empty, "start from an empty drawing (the one file given is the script)");
  addTimeoutOption(app, shared,
                   "the longest a run of the plug-in may take (also its loading and unloading); a "
                   "run past it breaks a host rule (exit 3); without it, no limit");
  withinRange(app,
              app.add_option("--progress-after", o.progressAfter,
                             "with standard error a terminal, a load or save of a drawing that "
                             "has run this long shows its progress")
                  ->type_name("SECONDS")
                  ->capture_default_str(),
              0, 86400);
  app.add_flag("--keep-going", o.keepGoing,
               "report a bad line and go on with the next, as a terminal session does; exit 2 at "
               "the end when any line was bad");
  app.add_flag("-q,--quiet", o.quiet, "print only faults and the closing expects line");
  describeHelp(app, {kAbout,
                     {{"[OPTIONS] DRAWING [SCRIPT]", "run SCRIPT on the drawing in DRAWING"},
                      {"[OPTIONS] --empty [SCRIPT]", "run SCRIPT on an empty drawing"}},
                     ExitsOf::Script,
                     kNotes});
}

// Runs every line of `in`; stops at the first bad line or broken host rule,
// or with keepGoing only at a broken host rule.
int runScript(ScriptInput& input, ScriptRunner& runner, bool keepGoing) {
  ScriptLines lines(input.stream());
  std::string line;
  while (true) {
    LineRead read = lines.next(&line);
    if (read == LineRead::End) break;
    if (read == LineRead::TooLong) {
      runner.refuseLine(lines.number(),
                        "a line longer than " + std::to_string(kMaxScriptLine) + " bytes");
      break;
    }
    bool goOn = runner.runLine(line, lines.number()) || (keepGoing && runner.mayGoOn());
    // Each line's report as soon as it ran: a script from a pipe may wait
    // long for its next line.
    std::cout.flush();
    if (!goOn) break;
  }
  if (!input.readError().empty())
    runner.refuseLine(lines.number() + 1, "cannot be read: " + input.readError());
  return runner.finish();
}

// A drawing given where the script goes reads as a script of one bad line;
// the hint says how the tool is called instead.
bool looksLikeDrawing(ScriptInput& script) {
  std::istream& in = script.stream();
  std::streambuf* buffer = in.rdbuf();
  int c = buffer->sgetc();
  // The first byte is enough: no script line starts with "{".
  return c == '{';
}

// The files of a run, from the command line: the drawing (none with
// --empty) and the script ("-" for standard input).
struct RunFiles {
  std::string drawingPath;
  std::string scriptPath = "-";
  std::string scriptName() const { return scriptPath == "-" ? "<stdin>" : scriptPath; }
};

// What the files given lack, or have too many of, for the form; empty
// when it takes them.
std::string filesRefused(const ToolOptions& o) {
  const std::vector<std::string> given = o.files();
  if (given.size() > 2)
    return given[2] + ": one file too many: give DRAWING [SCRIPT], or --empty [SCRIPT]";
  if (o.empty) return given.size() > 1 ? "with --empty, give only the script" : "";
  if (given.empty()) return "give a drawing file, or --empty";
  if (given[0] == "-" && (given.size() < 2 || given[1] == "-"))
    return "the drawing comes from standard input (-): give the script as a file";
  return {};
}

// Which file is which, once the command line took them.
RunFiles chooseFiles(const ToolOptions& o) {
  RunFiles files;
  const std::vector<std::string> given = o.files();
  if (o.empty) {
    if (!given.empty()) files.scriptPath = given[0];
    return files;
  }
  files.drawingPath = given[0];
  if (given.size() > 1) files.scriptPath = given[1];
  return files;
}

// Opens the script and checks, before any line runs, every file the run is
// to write; -1 to go on, else the exit code. Where the script can be read
// ahead, `ahead` is what it holds (its saves to "-" among its saves).
int openScript(const ToolOptions& o, const RunFiles& files, ScriptInput& script,
               ScriptAhead& ahead, size_t& savesToStandardOutput) {
  std::string scriptName = files.scriptName();
  // The script is opened once: a pipe's path read twice would give its
  // lines to the first reading only.
  if (std::string error; !script.open(files.scriptPath, &error)) {
    std::cerr << visibleBytes(error) << "\n";
    return kExitBadInput;
  }
  // No output may replace the script being run (the drawing may be
  // replaced: it has been read whole).
  protectFromOutput(script.fd());
  if (script.kind() == ScriptKind::File && looksLikeDrawing(script)) {
    std::cerr << visibleBytes(scriptName)
              << ":1:1: a drawing, not a script: did you mean: orvel-host "
              << visibleBytes(files.scriptPath) << (o.empty ? "" : " [SCRIPT]") << "\n";
    return kExitBadInput;
  }
  // Every file the run is to write is checked before any line runs, where
  // the script can be read ahead; a stream's saves are checked as they come.
  savesToStandardOutput = 0;
  if (script.kind() == ScriptKind::File) {
    std::string error;
    ahead = readAhead(script.stream());
    if (!OutputPlan::checkSaves(ahead.saves, scriptName, &savesToStandardOutput, &error) ||
        !script.rewind(&error)) {
      std::cerr << visibleBytes(error) << "\n";
      return kExitBadInput;
    }
  }
  if (std::string error; o.out && !checkOutputPath(*o.out, &error)) {
    std::cerr << "orvel-host: --out " << visibleBytes(error) << "\n";
    return kExitBadInput;
  }
  bool outToStandardOutput = o.out && *o.out == "-";
  if (savesToStandardOutput + (outToStandardOutput ? 1 : 0) > 1) {
    std::cerr << "orvel-host: standard output takes one drawing: give - to one save or to --out\n";
    return kExitBadInput;
  }
  return -1;
}

// After the script: the files only when everything held (a failed script
// writes nothing), else what was not written. A terminal session writes its
// --out file also after a failed expect or a broken rule, which the person
// saw reported and went on from. Returns the run's exit code.
int finishOutputs(int code, const ToolOptions& o, OutputPlan& outputs, standin::Host& host,
                  bool terminal) {
  // A report lost on the way is a failed run: nothing is written.
  if (std::string error = standardStreamsError(); !error.empty() && code == kExitOk) {
    std::cerr << "orvel-host: " << error << "\n";
    code = kExitBadInput;
  }
  bool write = code == kExitOk ||
               (terminal && (code == kExitExpectFailed || code == kExitHostRule));
  if (write) {
    std::string error;
    outputs.setStandardOutputFree(true);  // the report went to standard error
    bool written = !o.out || outputs.write(*o.out, host, &error);
    // write() noted the file as pending again: once is enough.
    if (written && o.out) removePendingOutput(*o.out);
    if (!written || !outputs.commitAll(&error)) {
      std::cerr << "orvel-host: " << visibleBytes(error) << "\n";
      return kExitBadInput;
    }
    if (terminal && o.out) std::cerr << wroteLine(*o.out, host.entityCount()) << "\n";
  } else if (code == kExitExpectFailed) {
    std::vector<std::string> unwritten = outputs.paths();
    if (o.out) unwritten.push_back(*o.out);
    if (!unwritten.empty()) {
      std::cerr << "orvel-host: an expect failed, so nothing was written:";
      for (const std::string& path : unwritten) std::cerr << " " << visibleBytes(path);
      std::cerr << "\n";
    }
  }
  return code;
}

// Loading's or unloading's broken rules (its notes aside), each rule named
// after `place`, then each with its message; false when none broke.
bool reportBreaks(const std::string& place, const std::vector<standin::Violation>& found) {
  std::string names, lines;
  std::vector<standin::Rule> named;
  for (const standin::Violation& v : found) {
    if (standin::ruleSeverity(v.rule) != standin::Severity::Break) continue;
    if (std::find(named.begin(), named.end(), v.rule) == named.end()) {
      named.push_back(v.rule);
      names += (names.empty() ? "" : ", ") + std::string(standin::ruleName(v.rule));
    }
    lines += visibleBytes(std::string(v.message()) + (v.detail.empty() ? "" : ": " + v.detail)) + "\n";
  }
  if (named.empty()) return false;
  std::cout.flush();
  std::cerr << visibleBytes(place) << names << "\n" << lines;
  return true;
}

// Loads the plug-in under the watch and judges loading: its entry point's
// rules and its registration block. -1 to go on, else the exit code.
int loadJudged(const std::string& pluginPath, double timeout, standin::Host& host,
               standin::LoadedPlugin& plugin) {
  // An import this host lacks refuses the module, before a loader stops
  // at it unnamed (as check and diff refuse it).
  if (std::string missing = missingHostImports(pluginPath); !missing.empty()) {
    std::cerr << "orvel-host: " << visibleBytes(pluginPath)
              << " imports host operations that this host does not provide: " << missing << "\n";
    return kExitHostRule;
  }
  std::string loadError;
  watchModule();
  const std::string loading = "orvel-host: " + pluginPath + ": host rule broken while loading: ";
  enterModule(loading, timeout);
  plugin = standin::loadPlugin(pluginPath, &loadError);
  leaveModule();
  if (!plugin.ok()) {
    // An entry point that refused the load broke a rule; any other module
    // that cannot be loaded is bad input.
    if (reportBreaks(loading, host.violationsOutsideRuns())) return kExitHostRule;
    std::cerr << "orvel-host: cannot load the plug-in " << pluginPath << ": " << loadError << "\n";
    return kExitBadInput;
  }
  std::vector<standin::Violation> atLoad = host.violationsOutsideRuns();
  noteModuleImage(standin::imageRanges(plugin));  // a fault's place
  watchLoadedModule(plugin);
  ModuleBlock block = readModuleBlock(host, standin::imageRanges(plugin));
  if (!block.registered) {
    standin::Violation unregistered;
    unregistered.rule = standin::Rule::NotRegistered;
    unregistered.detail = "at load";
    atLoad.push_back(unregistered);
  }
  atLoad.insert(atLoad.end(), block.breaks.begin(), block.breaks.end());
  if (!reportBreaks(loading, atLoad)) return -1;
  enterModule(loading, timeout);
  standin::unloadPlugin(plugin);
  leaveModule();
  return kExitHostRule;
}

// Unloads the plug-in under the watch; false, with the rules out, when
// unloading broke one (the host's breaks after the first `brokenBefore`).
bool unloadJudged(standin::LoadedPlugin& plugin, const std::string& path, double timeout,
                  const standin::Host& host, size_t brokenBefore) {
  const std::string unloading = "orvel-host: " + path + ": host rule broken while unloading: ";
  enterModule(unloading, timeout);
  standin::unloadPlugin(plugin);
  leaveModule();
  noteModuleImage({});
  const std::vector<standin::Violation>& all = host.violationsOutsideRuns();
  const auto first = all.begin() + static_cast<std::ptrdiff_t>(std::min(brokenBefore, all.size()));
  return !reportBreaks(unloading, {first, all.end()});
}

// The tool's own run, after the options; the caller checks standard output
// and standard error.
int runTool(const ToolOptions& o, const SharedOptions& shared) {
  const RunFiles files = chooseFiles(o);

  // A person at a terminal sees a long load or save go on.
  if (standardErrorIsTerminal()) showProgressAfter(o.progressAfter);
  standin::Host host;
  host.options.describeCalls = o.trace;
  host.options.traceScanCalls = o.trace;  // only --trace shows them
  host.options.timing = o.timing == "inside" ? standin::NextTiming::FromInsideReqData
                                             : standin::NextTiming::AfterReturn;
  if (!files.drawingPath.empty()) {
    std::string error;
    if (!loadDrawingFile(files.drawingPath, host, &error)) {
      std::cerr << visibleBytes(error) << "\n";
      return kExitBadInput;
    }
  }
  ScriptInput script;
  ScriptAhead ahead;
  size_t savesToStandardOutput = 0;
  if (int code = openScript(o, files, script, ahead, savesToStandardOutput); code >= 0)
    return code;
  std::string pluginPath =
      shared.plugin.empty() ? standin::defaultPluginPath() : shared.plugin;
  const double timeout = shared.timeout.value_or(0);
  standin::LoadedPlugin plugin;
  if (int code = loadJudged(pluginPath, timeout, host, plugin); code >= 0) return code;
  const size_t brokenBefore = host.violationsOutsideRuns().size();
  host.clearTrace();

  // With the drawing on standard output, the report goes to standard error.
  bool drawingOnStandardOutput = (o.out && *o.out == "-") || savesToStandardOutput > 0;
  std::ostream& report = drawingOnStandardOutput ? std::cerr : std::cout;
  NullStream nothing;
  OutputPlan outputs;
  // Read ahead, a script's saves to standard output are known, and the
  // report is on standard error; read as it comes, the report is already
  // where such a save would go.
  outputs.setStandardOutputFree(script.kind() == ScriptKind::File);
  if (o.out) addPendingOutput(*o.out);
  ScriptRunner runner(host, files.scriptName(),
                      o.quiet ? static_cast<std::ostream&>(nothing) : report, std::cerr, o.trace,
                      outputs);
  runner.setSummaryStream(report);
  if (script.kind() == ScriptKind::File) runner.setLastCommandLine(ahead.lastCommandLine);
  runner.watchRuns([timeout](const std::string& place) { enterModule(place, timeout); },
                   [] { leaveModule(); });
  bool terminal = script.kind() == ScriptKind::Terminal;
  int code;
  if (terminal) {
    LineEditor editor(script.stream());
    runner.useTerminal(editor, std::cerr);
    TerminalSession session{host, runner, editor, outputs, o.out.has_value()};
    code = runTerminalSession(session);
  } else {
    code = runScript(script, runner, o.keepGoing);
  }
  // Unloading is judged before anything is written.
  if (!unloadJudged(plugin, pluginPath, timeout, host, brokenBefore) && code != kExitBadInput)
    code = kExitHostRule;
  code = finishOutputs(code, o, outputs, host, terminal);
  clearPendingOutputs();
  return code;
}

}  // namespace

RunCommand::RunCommand(CLI::App& app, SharedOptions& shared)
    : shared_(shared), o_(std::make_unique<ToolOptions>()) {
  declareOptions(app, *o_, shared);
}

RunCommand::~RunCommand() = default;

std::string RunCommand::refusal() const { return filesRefused(*o_); }

int RunCommand::run() { return runTool(*o_, shared_); }

int runHostTool(int argc, char** argv) {
  useToolStandardStreams();
  installInterruptHandlers();
  int code = runCommandLine(argc, argv);
  // A report that did not reach its reader is a failure like any other.
  if (std::string error = standardStreamsError(); !error.empty()) {
    std::cerr << "orvel-host: " << error << "\n";
    std::cerr.flush();
    return kExitBadInput;
  }
  return standardStreamsFailed() ? kExitBadInput : code;
}

}  // namespace standin::cli
