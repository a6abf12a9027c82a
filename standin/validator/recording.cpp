#include "standin/validator/recording.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "standin/model/byte_text.h"
#include "standin/model/hex_digits.h"
#include "standin/drawing/change_report.h"
#include "standin/validator/module_block.h"
#include "standin/validator/module_imports.h"
#include "standin/validator/seeded_runs.h"
#include "standin/drawing/entity_fields.h"
#include "standin/drawing/float_text.h"
#include "standin/drawing/shown_text.h"

namespace standin::cli {

namespace {

const char* const kFirstLine = "orvel-host effects 1";
// Bounds for a file from anyone.
constexpr size_t kLongestLine = 1 << 20;
constexpr size_t kMostEffects = 1 << 20;

// FNV-1a, 64 bits: the same value from the same text in every build.
uint64_t fnv1a(const std::string& text) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

std::string hex64(uint64_t v) {
  std::string s(16, '0');
  for (int k = 15; k >= 0; --k, v >>= 4) s[k] = standin::kHexLower[v & 15];
  return s;
}

// Written escaped as a script's texts are (\" \\ \n \t \0 \xHH), so that
// any name or line reads back as it was.
std::string escaped(const std::string& text) { return standin::escapeBytes(text, true); }


std::string unescape(const std::string& text) {
  std::string out;
  for (size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '\\' || k + 1 == text.size()) {
      out += text[k];
      continue;
    }
    char c = text[++k];
    if (c == 'n') {
      out += '\n';
    } else if (c == 't') {
      out += '\t';
    } else if (c == '0') {
      out += '\0';
    } else if (c == 'x' && k + 2 < text.size() && standin::hexDigitValue(text[k + 1]) >= 0 &&
               standin::hexDigitValue(text[k + 2]) >= 0) {
      out += static_cast<char>(standin::hexDigitValue(text[k + 1]) * 16 + standin::hexDigitValue(text[k + 2]));
      k += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string drawingFingerprint(const DrawingFile& d) {
  std::ostringstream text;
  text << d.curColor << " " << d.curLayer << " " << d.inchesPerUnitBits << " " << d.nextLayerNr
       << "\n";
  for (const standin::LayerSpec& l : d.layers)
    text << showText(l.name) << " " << l.number << " " << l.flags << "\n";
  for (const auto& [id, f] : d.entities) text << describeEntity(id, f) << "\n";
  for (const auto& [name, value] : d.variables) text << showText(name) << showText(value) << "\n";
  for (standin::EntityId id : d.selection) text << id << " ";
  return hex64(fnv1a(text.str()));
}

bool Recording::broke() const {
  for (const RunEffect& e : effects)
    if (!e.broken.empty()) return true;
  return false;
}

RecordResult recordModule(const std::string& path, const DrawingFile& drawing, uint64_t seed,
                          int runs, Recording* out, std::string* error) {
  Recording r;
  r.seed = seed;
  r.runs = runs;
  r.drawing = drawingFingerprint(drawing);
  r.source = path;
  std::string missing = missingHostImports(path);
  if (!missing.empty()) {
    *error = path + " imports host operations that this host does not provide: " + missing;
    return RecordResult::ImportsMissing;
  }

  // The first load: what the module registered, its about entry, and what
  // loading and unloading broke.
  ModuleBlock block;
  RunEffect load{"load and unload", 0, {}, {}};
  {
    std::string why;
    Session s(drawing, path, &why);
    if (!s.plugin.ok()) {
      *error = "cannot load the module " + path + ": " + why;
      return RecordResult::CannotLoad;
    }
    s.host.options.describeCalls = true;
    block = readModuleBlock(s.host, standin::imageRanges(s.plugin));
    std::string names;
    for (const std::string& n : block.commands) names += (names.empty() ? "" : " ") + showText(n);
    load.add("commands", names);
    load.add("about entry", block.hasAbout ? "yes" : "none");
    if (!block.problem.empty()) load.add("registration block", block.problem);
    if (block.hasAbout) {
      RunEffect about{"about", 0, {"about"}, {}};
      HostState before = captureState(s.host, true, true);
      s.host.clearTrace();
      standin::RunReport report = s.host.runAbout();
      addRunItems(about, before, captureState(s.host, true, true), s.host, report);
      addBrokenItems(about, report.violations);
      r.effects.push_back(about);
    }
    standin::unloadPlugin(s.plugin);
    std::vector<standin::Violation> atLoad = s.host.violationsOutsideRuns();
    if (!block.registered) atLoad.push_back({standin::Rule::NotRegistered, "at load"});
    addBrokenItems(load, atLoad);
  }
  r.effects.insert(r.effects.begin(), load);

  for (size_t i = 0; i < block.commands.size(); ++i) {
    const std::string& name = block.commands[i];
    std::string why;
    Session s(drawing, path, &why);
    if (!s.plugin.ok()) {
      *error = "cannot load the module " + path + " again: " + why;
      return RecordResult::CannotLoad;
    }
    s.host.options.describeCalls = true;
    SeededRuns seeded(name, commandSeed(seed, i));
    for (int k = 0; k < runs; ++k) {
      RunEffect e{name, k + 1, {}, {}};
      size_t scriptBefore = seeded.script().size();
      HostState before = captureState(s.host, true, true);
      SeededRun run = seeded.run(s.host);
      addRunItems(e, before, captureState(s.host, true, true), s.host, run.report);
      std::vector<standin::Violation> broken = run.report.violations;
      seeded.undo(s.host, run);
      addUndoItems(e, run);
      if (!run.restored) broken.push_back({standin::Rule::UndoRestores, "after " + run.line});
      addBrokenItems(e, broken);
      e.script.assign(seeded.script().begin() + static_cast<long>(scriptBefore),
                      seeded.script().end());
      r.effects.push_back(std::move(e));
    }
  }
  *out = std::move(r);
  return RecordResult::Recorded;
}

void writeRecording(const Recording& r, TextSink& out) {
  std::string text = std::string(kFirstLine) + "\nseed\t" + std::to_string(r.seed) + "\nruns\t" +
                     std::to_string(r.runs) + "\ndrawing\t" + r.drawing + "\n";
  out.write(text);
  for (const RunEffect& e : r.effects) {
    text = "effect\t" + escaped(e.command) + "\t" + std::to_string(e.run) + "\n";
    for (const std::string& line : e.script) text += "script\t" + escaped(line) + "\n";
    for (const auto& [key, value] : e.items) text += key + "\t" + value + "\n";
    out.write(text);
  }
}

bool isRecordingFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string head(std::char_traits<char>::length(kFirstLine), '\0');
  return in.read(head.data(), static_cast<std::streamsize>(head.size())) && head == kFirstLine;
}

namespace {

bool failAt(const std::string& path, size_t line, size_t column, const std::string& what,
            std::string* error) {
  *error = path + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + what;
  return false;
}

// The rule of this name (standin/interface/rules.h).
std::optional<standin::Rule> ruleNamed(const std::string& name) {
  for (standin::Rule rule : standin::kAllRules)
    if (name == standin::ruleName(rule)) return rule;
  return std::nullopt;
}

}  // namespace

bool readRecording(const std::string& path, Recording* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot be read";
    return false;
  }
  Recording r;
  r.source = path;
  std::string line;
  size_t number = 0;
  bool sawSeed = false, sawRuns = false, sawDrawing = false;
  while (true) {
    line.clear();
    char c;
    while (in.get(c) && c != '\n') {
      if (line.size() == kLongestLine)
        return failAt(path, number + 1, 1,
                      "a line longer than " + std::to_string(kLongestLine) + " bytes", error);
      line += c;
    }
    if (line.empty() && !in) break;
    ++number;
    if (number == 1) {
      if (line != kFirstLine)
        return failAt(path, 1, 1,
                      std::string("not a recording: the first line is not \"") + kFirstLine + "\"",
                      error);
      continue;
    }
    size_t tab = line.find('\t');
    if (tab == std::string::npos)
      return failAt(path, number, line.size() + 1, "a line without a tab after its key", error);
    std::string key = line.substr(0, tab), value = line.substr(tab + 1);
    if (key == "seed" || key == "runs") {
      std::optional<int64_t> v = parseIntegerText(value);
      if (!v || *v < 0 || (key == "runs" && *v > 100000))
        return failAt(path, number, tab + 2, "\"" + value + "\" is no " + key + " count", error);
      if (key == "seed")
        r.seed = static_cast<uint64_t>(*v), sawSeed = true;
      else
        r.runs = static_cast<int>(*v), sawRuns = true;
    } else if (key == "drawing") {
      r.drawing = value;
      sawDrawing = true;
    } else if (key == "effect") {
      size_t second = value.rfind('\t');
      std::optional<int64_t> run =
          second == std::string::npos ? std::nullopt : parseIntegerText(value.substr(second + 1));
      if (!run || *run < 0 || *run > 100000)
        return failAt(path, number, tab + 2, "an effect names its command and run", error);
      if (r.effects.size() == kMostEffects)
        return failAt(path, number, 1, "too many effects", error);
      r.effects.push_back({unescape(value.substr(0, second)), static_cast<int>(*run), {}, {}});
    } else if (r.effects.empty()) {
      return failAt(path, number, 1,
                    "\"" + visibleBytes(key.substr(0, 40)) + "\" before the first effect", error);
    } else if (key == "script") {
      r.effects.back().script.push_back(unescape(value));
    } else if (key == brokenItemKey(r.effects.back().broken.size() + 1)) {
      std::optional<standin::Rule> rule = ruleNamed(value.substr(0, value.find(':')));
      if (!rule)
        return failAt(path, number, tab + 2,
                      "\"" + visibleBytes(value.substr(0, 40)) + "\" names no rule of this host",
                      error);
      addBrokenItem(r.effects.back(), *rule, value);
    } else {
      r.effects.back().add(key, value);
    }
  }
  if (number == 0) return failAt(path, 1, 1, "not a recording: the file is empty", error);
  if (!sawSeed || !sawRuns || !sawDrawing)
    return failAt(path, number, 1, "the recording names no seed, runs or drawing", error);
  *out = std::move(r);
  return true;
}

}  // namespace standin::cli
