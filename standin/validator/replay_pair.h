// A replay as the validator writes it: a drawing and a script that the tool
// runs as they are (orvel-host --plugin MODULE NAME.json NAME.orvel), and
// the run of that pair as the tool makes it, to learn whether it still
// breaks the rule it was made for.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "standin/validator/check_isolation.h"
#include "standin/drawing/drawing_file.h"
#include "standin/interface/rules.h"
#include "standin/model/run.h"

namespace standin::cli {

struct ReplayPair {
  DrawingFile drawing;
  std::vector<std::string> script;  // its lines, the clock first
};

// The drawing as its file holds it (the tool's canonical text).
std::string drawingText(const DrawingFile& drawing);

// What the tool's run of the pair gave: its exit code, the host rules its
// runs broke, and its report (for a person).
struct ReplayOutcome {
  int code = 0;
  std::vector<standin::Violation> broken;
  std::string report;
};

// Runs the pair in this process as the tool runs it: the drawing read from
// its text, the module loaded, each line in turn until one stops the script
// (`beforeLine`, when given, is told each line's index first).
ReplayOutcome runReplay(const std::string& module, const ReplayPair& pair,
                        const std::function<void(size_t)>& beforeLine = {});

// Whether the tool's run of the pair broke the rule: it stopped at a broken
// host rule, and that rule is among those broken.
bool outcomeBreaks(const ReplayOutcome& outcome, standin::Rule rule);

// Whether the rule is one that only a process's end shows (a crash, an end
// of the process, a run past the time-out).
bool endsTheProcess(standin::Rule rule);

// Where the trials run: each in a child of its own (check_isolation.h),
// natively a fork, under Windows this program started again, the pair
// handed over as files in `scratch`.
struct TrialSetup {
  std::string module;
  WorkerStart start;
  double timeoutSeconds = 10;  // the longest a run may take
  std::string scratch;         // a folder for the pairs handed to a worker (Windows)
};

// The trial's own work, in its child: each line a run as it begins, and
// the rule as the tool's run of the pair showed it.
void runTrial(const std::string& module, const ReplayPair& pair, standin::Rule rule,
              EventSink& sink);

// Runs the pair as the tool would, in a child of its own, so that a crash,
// an exit or state a module keeps across loads cannot fool it, and tells
// whether it broke `rule` (a rule that only a process's end shows, by how
// the child ended). Throws WorkerNotStarted.
bool replayBreaks(const TrialSetup& setup, const ReplayPair& pair, standin::Rule rule);

// The pair's files as the tool reads them (NAME.json, NAME.orvel); false,
// with the reason, when they cannot be read.
bool readPairFiles(const std::string& base, ReplayPair* pair, std::string* error);

}  // namespace standin::cli
