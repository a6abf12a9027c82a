// orvel-host diff: runs two modules the way the validator runs one (the same
// seeded answers, cancels, step timings and undo for each command, a fresh
// load for each command) and compares what each run did, item by item
// (run_effects.h). A side may also be a recording that `diff --record`
// wrote, so that modules of two builds that cannot load into one program
// (orvel.so natively, orvel.dll under Windows) are compared run for run.
#include "standin/cli/diff_tool.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>

#include "standin/cli/seed_option.h"
#include "standin/validator/check_drawing.h"
#include "standin/validator/recording.h"
#include "standin/script/exit_code.h"
#include "standin/drawing/file_io.h"

namespace standin::cli {

namespace {

// Every message of diff's own begins so.
const char* const kError = "orvel-host: diff: ";
constexpr int kDefaultRuns = 10;
// What a report shows of one command, and of one run, before it counts the rest.
constexpr int kRunsShownPerCommand = 3;
constexpr size_t kItemsShownPerRun = 8;

}  // namespace

struct DiffOptions {
  std::vector<std::string> files;  // OLD NEW [DRAWING], or MODULE [DRAWING] with --record
  std::optional<int> runs;
  std::string record;
};

namespace {

// What diff --help says before its usage.
const char* const kAbout =
    "orvel-host diff: runs two modules (two releases of one module, or two builds of one "
    "source) the way `check` runs one, and reports each run whose effect differs: records field "
    "by field, header, layer table, variables, messages, undo steps, requests and the sequence "
    "of host calls. OLD or NEW may be a file that `diff --record FILE MODULE` wrote: the runs "
    "are then made with its seed, run count and drawing.";

// diff's options, on the subcommand `app`.
void declareOptions(CLI::App& app, DiffOptions& o, SharedOptions& shared) {
  app.add_option("OLD NEW [DRAWING]", o.files,
                 "the two modules or recordings, and the drawing file (JSON) to run on "
                 "(default: the generated drawing of `check`)")
      ->type_name("");
  addSeedOption(app, shared.seed);
  withinRange(app,
              app.add_option("--runs", o.runs, "runs of each command")
                  ->type_name("N")
                  ->default_str(std::to_string(kDefaultRuns)),
              1, kMostRuns);
  app.add_option("--record", o.record,
                 "run one module (MODULE [DRAWING]) and write its effects to FILE as JSON (- for "
                 "standard output), for a diff made elsewhere")
      ->type_name("FILE");
  describeHelp(app, {kAbout,
                     {{"[OPTIONS] OLD NEW [DRAWING]", ""},
                      {"--record FILE [OPTIONS] MODULE [DRAWING]", ""}},
                     ExitsOf::Diff,
                     ""});
}

// What the files given lack, or have too many of, for the form; empty
// when they are as many as it takes.
std::string filesRefused(const DiffOptions& o) {
  size_t modules = o.record.empty() ? 2 : 1;
  if (o.files.size() >= modules && o.files.size() <= modules + 1) return {};
  return std::string("give ") +
         (o.record.empty() ? "OLD and NEW (modules or recordings)" : "one MODULE") +
         " and at most a DRAWING";
}

// One side of the comparison: a module to run, or a recording read.
struct Side {
  std::string path;
  bool recorded = false;
  Recording effects;
};

std::string replayCommand(const Side& side, const std::string& drawing) {
  std::string plugin =
      side.recorded ? "MODULE (the module recorded in " + side.path + ")" : side.path;
  return "orvel-host --plugin " + plugin + " " + drawing + " SCRIPT";
}

// The lines that replay the effect at `index` of a recording: the clock, then
// what every earlier run of its command added.
std::vector<std::string> replayScript(const Recording& r, size_t index) {
  std::vector<std::string> lines = {kCheckClockLine};
  const RunEffect& e = r.effects[index];
  if (e.run == 0) {
    lines.insert(lines.end(), e.script.begin(), e.script.end());
    return lines;
  }
  for (size_t k = 0; k <= index; ++k)
    if (r.effects[k].command == e.command && r.effects[k].run > 0)
      lines.insert(lines.end(), r.effects[k].script.begin(), r.effects[k].script.end());
  return lines;
}

struct ItemDifference {
  std::string key;
  std::optional<std::string> old, now;
};

std::vector<ItemDifference> compareItems(const RunEffect& runA, const RunEffect& runB) {
  std::vector<EffectItem> a = runA.compared(), b = runB.compared();
  std::map<std::string, const std::string*> inB;
  for (const auto& [key, value] : b) inB[key] = &value;
  std::vector<ItemDifference> out;
  std::map<std::string, bool> inA;
  for (const auto& [key, value] : a) {
    inA[key] = true;
    auto other = inB.find(key);
    if (other == inB.end())
      out.push_back({key, value, std::nullopt});
    else if (*other->second != value)
      out.push_back({key, value, *other->second});
  }
  for (const auto& [key, value] : b)
    if (!inA.count(key)) out.push_back({key, std::nullopt, value});
  return out;
}

// For an entity field or a header field, an item that one side lacks is a
// value that run left as it was.
std::string shown(const std::optional<std::string>& value) {
  return value ? *value : "(nothing: unchanged, or not made)";
}

void printDifference(const Side& oldSide, const Side& newSide, size_t oldIndex, size_t newIndex,
                     const std::vector<ItemDifference>& differences, uint64_t seed,
                     const std::string& drawing) {
  const RunEffect& e = oldSide.effects.effects[oldIndex];
  std::cout << "\n" << e.title() << " of seed " << seed << ": the effects differ\n";
  for (size_t k = 0; k < differences.size() && k < kItemsShownPerRun; ++k) {
    const ItemDifference& d = differences[k];
    std::cout << "  " << d.key << "\n    old: " << shown(d.old) << "\n    new: " << shown(d.now)
              << "\n";
  }
  if (differences.size() > kItemsShownPerRun)
    std::cout << "  ... and " << differences.size() - kItemsShownPerRun << " more\n";
  if (e.command == "load and unload") return;
  std::vector<std::string> oldScript = replayScript(oldSide.effects, oldIndex);
  std::vector<std::string> newScript = replayScript(newSide.effects, newIndex);
  std::cout << "  replay: " << replayCommand(oldSide, drawing)
            << (oldScript == newScript ? " (and with NEW), where SCRIPT is:\n"
                                       : ", where SCRIPT is:\n");
  for (const std::string& line : oldScript) std::cout << "    " << line << "\n";
  if (oldScript != newScript) {
    std::cout << "  and " << replayCommand(newSide, drawing) << ", where SCRIPT is:\n";
    for (const std::string& line : newScript) std::cout << "    " << line << "\n";
  }
}

// The broken rules of a side's runs, one line each (at most a few).
void printBreaks(const Side& side, const char* which, std::ostream& report = std::cout) {
  int shownLines = 0, total = 0;
  for (const RunEffect& e : side.effects.effects)
    for (const BrokenRule& b : e.broken) {
      if (++total > 5) continue;
      if (shownLines++ == 0)
        report << "\n" << which << " (" << side.path << ") breaks host rules:\n";
      report << "  " << e.title() << ": " << b.shown << "\n";
    }
  if (total > 5) report << "  ... and " << total - 5 << " more (orvel-host check tells each)\n";
}

bool writeRecordingFile(const Recording& r, const std::string& path, std::string* error) {
  OutputFile out;
  bool ok = out.begin(path, error);
  if (ok) writeRecording(r, out);
  return ok && out.finishWriting(error) && out.commit(error);
}

// Each module or recording file of the command line, a recording read
// (when not recording); false once one is refused, with the message out.
bool readSides(const DiffOptions& o, std::vector<Side>& sides) {
  for (size_t k = 0; k < sides.size(); ++k) {
    sides[k].path = o.files[k];
    // Only a regular file is read: a pipe would hang the reader, a device
    // never ends.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(sides[k].path, ec)) {
      std::cerr << kError << sides[k].path << ": is no module or recording file\n";
      return false;
    }
    if (o.record.empty() && isRecordingFile(sides[k].path)) {
      std::string error;
      if (!readRecording(sides[k].path, &sides[k].effects, &error)) {
        std::cerr << kError << error << "\n";
        return false;
      }
      sides[k].recorded = true;
    }
  }
  return true;
}

// OLD's runs against NEW's, each difference printed; the exit code.
int compareSides(const Side& oldSide, const Side& newSide, uint64_t seed, int runs,
                 const std::string& drawingPath, const std::string& drawingShown) {
  std::cout << "orvel-host diff: " << oldSide.path << " (old) against " << newSide.path
            << " (new), seed " << seed << ", " << runs << " runs of each command on "
            << (drawingPath.empty() ? "the generated drawing" : drawingPath) << "\n";

  std::map<std::string, size_t> newByTitle;
  for (size_t k = 0; k < newSide.effects.effects.size(); ++k)
    newByTitle[newSide.effects.effects[k].title()] = k;
  std::map<std::string, bool> oldCommands;
  std::map<std::string, int> shownOfCommand, differingOfCommand;
  int compared = 0, differing = 0;
  for (size_t k = 0; k < oldSide.effects.effects.size(); ++k) {
    const RunEffect& e = oldSide.effects.effects[k];
    oldCommands[e.command] = true;
    auto match = newByTitle.find(e.title());
    if (match == newByTitle.end()) continue;  // a command NEW lacks: the load item says so
    ++compared;
    std::vector<ItemDifference> d = compareItems(e, newSide.effects.effects[match->second]);
    if (d.empty()) continue;
    ++differing;
    ++differingOfCommand[e.command];
    if (shownOfCommand[e.command]++ < kRunsShownPerCommand)
      printDifference(oldSide, newSide, k, match->second, d, seed, drawingShown);
  }
  // Commands that one module registers and the other does not: their runs
  // cannot be compared, and the modules differ.
  std::map<std::string, bool> newCommands;
  for (const RunEffect& e : newSide.effects.effects) newCommands[e.command] = true;
  int onlyInOne = 0;
  for (const auto& [command, yes] : oldCommands)
    if (!newCommands.count(command)) {
      std::cout << "\n" << command << ": registered by OLD only\n";
      ++onlyInOne;
    }
  for (const auto& [command, yes] : newCommands)
    if (!oldCommands.count(command)) {
      std::cout << "\n" << command << ": registered by NEW only\n";
      ++onlyInOne;
    }
  for (const auto& [command, count] : differingOfCommand)
    if (count > kRunsShownPerCommand)
      std::cout << "\n" << command << ": " << count - kRunsShownPerCommand << " more runs differ\n";
  if (oldSide.effects.broke()) printBreaks(oldSide, "OLD");
  if (newSide.effects.broke()) printBreaks(newSide, "NEW");

  bool broke = oldSide.effects.broke() || newSide.effects.broke();
  int code = broke ? kExitHostRule : differing > 0 || onlyInOne > 0 ? kExitDiffer : kExitOk;
  std::cout << "\ndiff: " << compared << " runs compared, " << differing
            << (differing == 1 ? " differs" : " differ")
            << (onlyInOne > 0 ? ", " + std::to_string(onlyInOne) + " registered by one module only"
                              : std::string())
            << ": "
            << (code == kExitOk ? "the modules do the same (exit 0)"
                : code == kExitDiffer ? "the modules do not do the same (exit 1)"
                                : "a module breaks a host rule (exit 3)")
            << "\n";
  std::cout.flush();
  return code;
}

}  // namespace

DiffCommand::DiffCommand(CLI::App& app, SharedOptions& shared)
    : app_(app.add_subcommand("diff", "compare what two modules do, run for run")),
      shared_(shared),
      o_(std::make_unique<DiffOptions>()) {
  declareOptions(*app_, *o_, shared);
}

DiffCommand::~DiffCommand() = default;

std::string DiffCommand::refusal() const { return filesRefused(*o_); }

int DiffCommand::run() {
  DiffOptions& o = *o_;
  size_t modules = o.record.empty() ? 2 : 1;
  std::vector<Side> sides(modules);
  if (!readSides(o, sides)) return kExitBadInput;
  std::string drawingPath = o.files.size() > modules ? o.files[modules] : "";

  // The seed and the runs: a recording's, else the command line's.
  std::optional<uint64_t> seed;
  if (std::string error; !readSeed(shared_.seed, &seed, &error))
    return commandLineError("diff", error);
  std::optional<int> runs = o.runs;
  for (const Side& s : sides) {
    if (!s.recorded) continue;
    if ((seed && *seed != s.effects.seed) || (runs && *runs != s.effects.runs)) {
      std::cerr << kError << s.path << " was recorded with seed " << s.effects.seed
                << " and " << s.effects.runs << " runs of each command, not with these\n";
      return kExitBadInput;
    }
    seed = s.effects.seed;
    runs = s.effects.runs;
  }
  if (!seed) seed = clockSeed();
  if (!runs) runs = kDefaultRuns;

  DrawingFile drawing;
  if (drawingPath.empty()) {
    drawing = generatedDrawing(*seed);
  } else {
    std::string error;
    standin::Host read;
    if (!loadDrawingFile(drawingPath, read, &error)) {
      std::cerr << error << "\n";
      return kExitBadInput;
    }
    drawing = captureDrawing(read);
  }
  std::string fingerprint = drawingFingerprint(drawing);
  for (const Side& s : sides)
    if (s.recorded && s.effects.drawing != fingerprint) {
      std::cerr << kError << s.path << " was recorded on another drawing than "
                << (drawingPath.empty() ? "the generated one" : drawingPath) << "\n";
      return kExitBadInput;
    }

  for (Side& s : sides) {
    if (s.recorded) continue;
    std::string error;
    RecordResult made = recordModule(s.path, drawing, *seed, *runs, &s.effects, &error);
    if (made != RecordResult::Recorded) {
      std::cerr << kError << error << "\n";
      // A module that imports what no host of this interface provides breaks a
      // rule, as in check; one that cannot be loaded is bad input.
      return made == RecordResult::ImportsMissing ? kExitHostRule : kExitBadInput;
    }
  }
  std::string drawingShown =
      drawingPath.empty()
          ? "DRAWING (check --seed " + std::to_string(*seed) + " --save-drawing FILE writes it)"
          : drawingPath;

  if (!o.record.empty()) {
    const Recording& r = sides[0].effects;
    std::string error;
    if (!writeRecordingFile(r, o.record, &error)) {
      std::cerr << kError << error << "\n";
      return kExitBadInput;
    }
    // A recording on standard output is all that goes there.
    std::ostream& report = o.record == "-" ? std::cerr : std::cout;
    report << "orvel-host diff: " << r.effects.size() << " effects of " << sides[0].path
           << " (seed " << *seed << ", " << *runs << " runs of each command) written to "
           << o.record << "\n";
    if (r.broke()) printBreaks(sides[0], "the module", report);
    return r.broke() ? kExitHostRule : kExitOk;
  }

  return compareSides(sides[0], sides[1], *seed, *runs, drawingPath, drawingShown);
}

}  // namespace standin::cli
