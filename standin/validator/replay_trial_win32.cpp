// A replay's trial under Windows: the tool's run of the pair in this
// process. A rule that only a process's end shows is not tried here (the
// trial would end the validator); its replay is the unshrunk one.
#include "standin/validator/replay_pair.h"
#include "standin/script/script_runner.h"

namespace standin::cli {

bool replayBreaks(const std::string& module, const ReplayPair& pair, standin::Rule rule,
                  double /*timeoutSeconds*/) {
  if (endsTheProcess(rule)) return false;
  ReplayOutcome outcome = runReplay(module, pair);
  return outcome.code == kExitHostRule && reportShowsRule(outcome.report, rule);
}

}  // namespace standin::cli
