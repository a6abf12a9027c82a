// A replay as the validator writes it: a drawing and a script that the tool
// runs as they are (orvel-host --plugin MODULE NAME.json NAME.orvel), and
// the run of that pair as the tool makes it, to learn whether it still
// breaks the rule it was made for.
#pragma once

#include <string>
#include <vector>

#include "standin/drawing/drawing_file.h"
#include "standin/interface/rules.h"

namespace standin::cli {

struct ReplayPair {
  DrawingFile drawing;
  std::vector<std::string> script;  // its lines, the clock first
};

// The drawing as its file holds it (the tool's canonical text).
std::string drawingText(const DrawingFile& drawing);

// What the tool's run of the pair gave: its exit code and its report.
struct ReplayOutcome {
  int code = 0;
  std::string report;
};

// Runs the pair in this process as the tool runs it: the drawing read from
// its text, the module loaded, each line in turn until one stops the script.
ReplayOutcome runReplay(const std::string& module, const ReplayPair& pair);

// Whether the tool's report of a run shows the rule broken.
bool reportShowsRule(const std::string& report, standin::Rule rule);

// Whether the rule is one that only a process's end shows (a crash, an end
// of the process, a run past the time-out).
bool endsTheProcess(standin::Rule rule);

// Runs the pair as the tool would in a process of its own (natively a fork,
// so that a crash, an exit or state a module keeps across loads cannot fool
// it; under Windows in this process, and never for a rule that ends the
// process) and tells whether it broke `rule`. timeoutSeconds: the longest
// the run may take.
bool replayBreaks(const std::string& module, const ReplayPair& pair, standin::Rule rule,
                  double timeoutSeconds);

}  // namespace standin::cli
