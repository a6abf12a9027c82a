// Shrinks a replay that breaks a rule, delta-debugging style, to the fewest
// preceding runs and other script lines, entities, layers, variables,
// selected entities and answers that still break it: each part in turn is
// cut in halves, then quarters and so on, and a cut is kept when the trial
// of what is left still breaks the rule.
#pragma once

#include <functional>
#include <string>

#include "standin/validator/replay_pair.h"

namespace standin::cli {

struct ShrinkResult {
  ReplayPair pair;
  bool reproduces = false;  // the pair given broke the rule when tried
  int trials = 0;
};

// breaks: whether a pair still breaks the rule. command: the command's word
// as a script writes it, whose lines' answers are shrunk. At most
// `mostTrials` trials are made; what is shrunk by then is kept.
ShrinkResult shrinkReplay(const ReplayPair& start, const std::string& command,
                          const std::function<bool(const ReplayPair&)>& breaks, int mostTrials);

// The runs of `command` in the pair's script, and the answers they give.
struct RunsAndAnswers {
  size_t runs = 0;
  size_t answers = 0;
};
RunsAndAnswers countRuns(const ReplayPair& pair, const std::string& command);

}  // namespace standin::cli
