#include "standin/validator/replay_shrink.h"

#include <algorithm>
#include <set>

#include "standin/script/answer_words.h"
#include "standin/script/script_tokens.h"

namespace standin::cli {

namespace {

// The smallest subset of `items` (in their order) that `keeps` accepts, as
// far as removing any one chunk of the current split finds: the classic
// minimizing delta debugging, on complements.
template <typename T, typename Keeps>
std::vector<T> smallest(std::vector<T> items, const Keeps& keeps) {
  size_t parts = 2;
  while (!items.empty()) {
    parts = std::min(parts, items.size());
    bool cut = false;
    for (size_t k = 0; k < parts && !cut; ++k) {
      size_t from = items.size() * k / parts, to = items.size() * (k + 1) / parts;
      std::vector<T> rest(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(from));
      rest.insert(rest.end(), items.begin() + static_cast<std::ptrdiff_t>(to), items.end());
      if (keeps(rest)) {
        items = std::move(rest);
        parts = std::max<size_t>(parts - 1, 2);
        cut = true;
      }
    }
    if (cut) continue;
    if (parts >= items.size()) break;
    parts = std::min(parts * 2, items.size());
  }
  return items;
}

// A command line cut into its command word and its answers, each answer's
// words as the line wrote them (as many as the script reader takes for it).
struct CommandLine {
  std::string command;
  std::vector<std::string> answers;
};

bool splitCommandLine(const std::string& line, const std::string& command, CommandLine* out) {
  TokenizedLine t;
  std::string error;
  size_t column = 0;
  if (!tokenizeLine(line, &t, &error, &column) || t.tokens.empty()) return false;
  std::vector<size_t> starts;
  for (const Token& token : t.tokens) starts.push_back(token.column - 1);
  starts.push_back(line.size());
  auto slice = [&](size_t from, size_t to) {
    std::string s = line.substr(starts[from], starts[to] - starts[from]);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  if (slice(0, 1) != command) return false;
  out->command = command;
  for (size_t i = 1; i < t.tokens.size();) {
    size_t next = i + answerLength(t.tokens, i);
    out->answers.push_back(slice(i, next));
    i = next;
  }
  return true;
}

std::string joinLine(const CommandLine& c) {
  std::string line = c.command;
  for (const std::string& a : c.answers) line += " " + a;
  return line;
}

}  // namespace

RunsAndAnswers countRuns(const ReplayPair& pair, const std::string& command) {
  RunsAndAnswers n;
  for (const std::string& line : pair.script) {
    CommandLine c;
    if (!splitCommandLine(line, command, &c)) continue;
    ++n.runs;
    n.answers += c.answers.size();
  }
  return n;
}

namespace {

using Trial = std::function<bool(const ReplayPair&)>;

// Whether the break shows at all: the whole replay, or (the tool stops a
// script at its first broken rule: an earlier run that broke another hides
// this one) the breaking run as the only run, after the timing and undo
// lines before it. `result.pair` is then the one that shows it.
void reproduce(const ReplayPair& start, const std::string& command, const Trial& tryPair,
               ShrinkResult& result) {
  result.reproduces = tryPair(start);
  if (result.reproduces) return;
  ReplayPair last = start;
  last.script.clear();
  CommandLine ignored;
  for (size_t i = 0; i < start.script.size(); ++i)
    if (i == 0 || i + 1 == start.script.size() ||
        !splitCommandLine(start.script[i], command, &ignored))
      last.script.push_back(start.script[i]);
  if (last.script == start.script || !tryPair(last)) return;
  result.reproduces = true;
  result.pair = last;
}

void shrinkScript(ReplayPair& best, const Trial& tryPair) {
  // The script's lines after the clock: the runs before the break, the
  // timing and undo lines, and the breaking run itself.
  if (best.script.size() > 1) {
    std::vector<std::string> lines(best.script.begin() + 1, best.script.end());
    lines = smallest(lines, [&](const std::vector<std::string>& kept) {
      ReplayPair p = best;
      p.script.resize(1);
      p.script.insert(p.script.end(), kept.begin(), kept.end());
      return tryPair(p);
    });
    best.script.resize(1);
    best.script.insert(best.script.end(), lines.begin(), lines.end());
  }
}

void shrinkDrawing(ReplayPair& best, const Trial& tryPair) {
  // The entities, the selection following them.
  best.drawing.entities =
      smallest(best.drawing.entities, [&](const decltype(best.drawing.entities)& kept) {
        ReplayPair p = best;
        p.drawing.entities = kept;
        std::set<standin::EntityId> live;
        for (const auto& e : kept) live.insert(e.first);
        p.drawing.selection.erase(
            std::remove_if(p.drawing.selection.begin(), p.drawing.selection.end(),
                           [&](standin::EntityId id) { return live.count(id) == 0; }),
            p.drawing.selection.end());
        if (!tryPair(p)) return false;
        best.drawing.selection = p.drawing.selection;
        return true;
      });
  best.drawing.layers =
      smallest(best.drawing.layers, [&](const std::vector<standin::LayerSpec>& kept) {
        ReplayPair p = best;
        p.drawing.layers = kept;
        return tryPair(p);
      });
  {
    std::vector<std::pair<std::string, std::string>> vars(best.drawing.variables.begin(),
                                                          best.drawing.variables.end());
    vars = smallest(vars, [&](const std::vector<std::pair<std::string, std::string>>& kept) {
      ReplayPair p = best;
      p.drawing.variables = {kept.begin(), kept.end()};
      return tryPair(p);
    });
    best.drawing.variables = {vars.begin(), vars.end()};
  }
  best.drawing.selection =
      smallest(best.drawing.selection, [&](const std::vector<standin::EntityId>& kept) {
        ReplayPair p = best;
        p.drawing.selection = kept;
        return tryPair(p);
      });
}

void shrinkAnswers(ReplayPair& best, const std::string& command, const Trial& tryPair) {
  // Each run's answers.
  for (size_t i = 1; i < best.script.size(); ++i) {
    CommandLine line;
    if (!splitCommandLine(best.script[i], command, &line) || line.answers.empty()) continue;
    line.answers = smallest(line.answers, [&](const std::vector<std::string>& kept) {
      ReplayPair p = best;
      p.script[i] = joinLine({command, kept});
      return tryPair(p);
    });
    best.script[i] = joinLine(line);
  }
}

}  // namespace

ShrinkResult shrinkReplay(const ReplayPair& start, const std::string& command,
                          const std::function<bool(const ReplayPair&)>& breaks, int mostTrials) {
  ShrinkResult result;
  result.pair = start;
  Trial tryPair = [&](const ReplayPair& p) {
    if (result.trials >= mostTrials) return false;
    ++result.trials;
    return breaks(p);
  };
  reproduce(start, command, tryPair, result);
  if (!result.reproduces) return result;
  ReplayPair& best = result.pair;
  shrinkScript(best, tryPair);
  shrinkDrawing(best, tryPair);
  shrinkAnswers(best, command, tryPair);
  return result;
}

}  // namespace standin::cli
