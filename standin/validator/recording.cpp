// Recording a module's runs: what diff compares (recording_file.cpp writes
// it to a file and reads it back).
#include "standin/validator/recording.h"

#include <sstream>

#include "standin/model/hex_digits.h"
#include "standin/drawing/change_report.h"
#include "standin/drawing/entity_fields.h"
#include "standin/validator/module_block.h"
#include "standin/validator/module_imports.h"
#include "standin/validator/seeded_runs.h"
#include "standin/drawing/shown_text.h"

namespace standin::cli {

namespace {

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
  static_assert(kFingerprintLength == 2 * sizeof v);
  std::string s(kFingerprintLength, '0');
  for (size_t k = kFingerprintLength; k-- > 0; v >>= 4) s[k] = standin::kHexLower[v & 15];
  return s;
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

}  // namespace standin::cli
