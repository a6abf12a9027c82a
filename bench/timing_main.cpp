// The portable timing harness: the same plan as the Google Benchmark
// suite (plan.h), timed with the standard clock, so that the suite runs
// where Google Benchmark does not (the Windows build under Wine, against
// the real orvel.dll). Writes its results as Google Benchmark's JSON, with
// the fields bench/table.py reads.
//
//   orvel_timing [--filter=TEXT] [--repetitions=N] [--min-time=SECONDS] [--out=FILE]
//   orvel_timing --count [--filter=TEXT]
//
// The filter keeps the benchmarks whose names contain TEXT, or end in it
// when it ends in '$' ("/10000$").
// A command, its limit and its floor are timed together, their runs taking
// turns; each figure is the median over the repetitions of the time per
// run, each repetition running until every member has run for min-time.
//
// With --count nothing is timed: each benchmark makes one run (after one
// to warm up) inside countedRun, for callgrind to count (scripts/bench runs
// it with --toggle-collect and --dump-after on that function), and its
// name and entities are printed, one line per run in the order of the dumps.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cases.h"
#include "plan.h"
#include "stage.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace bench;

struct Options {
  std::string filter;
  int repetitions = 3;
  double minTime = 0.2;
  std::string out;
  bool count = false;
};

// The members of a group of the plan (PlannedGroup) are measured together:
// their runs take turns on one stage, so that a change in the machine's load
// falls on all of them alike and their ratios hold.

struct Result {
  std::string name;
  double seconds = 0;  // per run: the median
  size_t entities = 0;
  std::string error;
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The runners of one group on one stage. Those that change the host's
// drawing share one parity, so that a command and its limit alternating two
// answers each undo what the other did (FS2FS: 3 -> 1000, then 1000 -> 3);
// the floor keeps its own records and its own parity.
struct Turn {
  const PlannedRun* member;
  const CommandCase* c;
  std::unique_ptr<CaseRunner> runner;
  int* parity;
  double timed = 0;
  long runs = 0;
};

// One repetition: every member runs in turn until each has run for
// minTime; the time per run of each.
std::vector<double> timeTurns(std::vector<Turn>& turns, double minTime) {
  for (Turn& t : turns) t.timed = 0, t.runs = 0;
  auto done = [&] {
    for (const Turn& t : turns)
      if (t.timed < minTime || t.runs < 2) return false;
    return true;
  };
  while (!done()) {
    for (Turn& t : turns) {
      Clock::time_point start = Clock::now();
      t.runner->run(*t.parity);
      t.timed += seconds(Clock::now() - start);
      ++t.runs;
      if (t.c->reset == Reset::None)
        *t.parity ^= 1;
      else
        t.runner->reset();
    }
  }
  std::vector<double> out;
  for (const Turn& t : turns) out.push_back(t.timed / static_cast<double>(t.runs));
  return out;
}

}  // namespace

// The one run that callgrind counts. Not inlined, so that it can be named.
[[gnu::noinline]] void countedRun(CaseRunner& cases) {
  cases.run(0);
  __asm__ volatile("" ::: "memory");
}

namespace {

// The members of a group that the filter names, measured together.
std::vector<Result> measure(const PlannedGroup& e, const std::vector<const PlannedRun*>& chosen,
                            const Options& o) {
  std::vector<Result> results;
  Stage& stage = stageFor(e.kind);
  int hostParity = 0, floorParity = 0;
  std::vector<Turn> turns;
  for (const PlannedRun* m : chosen) {
    results.push_back(Result{m->name, 0, e.kind.entities, {}});
    const CommandCase& c = caseOf(m->command);
    auto runner = std::make_unique<CaseRunner>(stage, c, m->runner);
    if (m->runner == Runner::Command || m->runner == Runner::Limit) {
      std::string difference = runner->differenceFromFloor();
      if (!difference.empty())
        results.back().error = std::string(runnerName(m->runner)) + "/" + c.command +
                               " and its floor disagree: " + difference;
    }
    if (o.count && results.back().error.empty()) {
      // One run to warm up, undone (or answered back: FS2FS 1000 -> 3), so
      // that the counted run does the same work as every timed one.
      runner->run(0);
      if (c.reset != Reset::None)
        runner->reset();
      else
        runner->run(1);
      countedRun(*runner);
      if (c.reset != Reset::None) runner->reset();
      stage.restore();
    }
    turns.push_back(
        Turn{m, &c, std::move(runner), m->runner == Runner::Floor ? &floorParity : &hostParity});
  }
  for (const Result& r : results)
    if (o.count || !r.error.empty()) return results;
  std::vector<std::vector<double>> times(turns.size());
  for (int i = 0; i < o.repetitions; ++i) {
    std::vector<double> each = timeTurns(turns, o.minTime);
    for (size_t k = 0; k < turns.size(); ++k) times[k].push_back(each[k]);
  }
  turns.clear();
  stage.restore();
  for (size_t k = 0; k < results.size(); ++k) {
    std::sort(times[k].begin(), times[k].end());
    results[k].seconds = times[k][times[k].size() / 2];
  }
  return results;
}

// Whether a benchmark is named by the filter: the names that contain it; a
// filter ending in '$' names those that end in the rest.
bool selected(const std::string& name, std::string filter) {
  if (filter.empty()) return true;
  if (filter.back() != '$') return name.find(filter) != std::string::npos;
  filter.pop_back();
  return name.size() >= filter.size() &&
         name.compare(name.size() - filter.size(), filter.size(), filter) == 0;
}

void write(std::FILE* f, const std::vector<Result>& results) {
  std::fprintf(f, "{\n  \"context\": {\"harness\": \"orvel_timing\"},\n  \"benchmarks\": [\n");
  for (size_t i = 0; i < results.size(); ++i) {
    const Result& r = results[i];
    std::fprintf(
        f, "    {\"name\": \"%s\", \"run_type\": \"aggregate\", \"aggregate_name\": \"median\"",
        r.name.c_str());
    if (!r.error.empty())
      std::fprintf(f, ", \"error_occurred\": true, \"error_message\": \"%s\"", r.error.c_str());
    else
      std::fprintf(f, ", \"real_time\": %.6f, \"time_unit\": \"us\", \"ns_per_entity\": %.6f",
                   r.seconds * 1e6, r.seconds * 1e9 / static_cast<double>(r.entities));
    std::fprintf(f, "}%s\n", i + 1 < results.size() ? "," : "");
  }
  std::fprintf(f, "  ]\n}\n");
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* prefix) -> const char* {
      size_t n = std::char_traits<char>::length(prefix);
      return a.compare(0, n, prefix) == 0 ? argv[i] + n : nullptr;
    };
    if (const char* v = value("--filter=")) {
      o.filter = v;
    } else if (const char* v = value("--repetitions=")) {
      o.repetitions = std::max(1, std::atoi(v));
    } else if (const char* v = value("--min-time=")) {
      o.minTime = std::atof(v);
    } else if (const char* v = value("--out=")) {
      o.out = v;
    } else if (a == "--count") {
      o.count = true;
    } else {
      std::fprintf(stderr,
                   "usage: orvel_timing [--filter=TEXT] [--repetitions=N] [--min-time=SECONDS] "
                   "[--out=FILE]\n       orvel_timing --count [--filter=TEXT]\n");
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) return 2;
  bench::pluginPath = standin::defaultPluginPath();
  std::vector<Result> results;
  try {
    for (const PlannedGroup& e : benchmarkPlan()) {
      std::vector<const PlannedRun*> chosen;
      for (const PlannedRun& m : e.members)
        if (selected(m.name, o.filter)) chosen.push_back(&m);
      if (chosen.empty()) continue;
      for (const Result& r : measure(e, chosen, o)) {
        results.push_back(r);
        if (o.count && r.error.empty())
          std::printf("%s %zu\n", r.name.c_str(), r.entities);
        else if (r.error.empty())
          std::fprintf(stderr, "%-40s %10.2f us %8.2f ns/entity\n", r.name.c_str(), r.seconds * 1e6,
                       r.seconds * 1e9 / static_cast<double>(r.entities));
        else
          std::fprintf(stderr, "%-40s ERROR %s\n", r.name.c_str(), r.error.c_str());
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvel_timing: %s\n", e.what());
    bench::dropStage();
    return 1;
  }
  bench::dropStage();
  if (o.count) return 0;
  std::FILE* f = o.out.empty() ? stdout : std::fopen(o.out.c_str(), "w");
  if (f == nullptr) {
    std::fprintf(stderr, "orvel_timing: cannot write %s\n", o.out.c_str());
    return 1;
  }
  write(f, results);
  if (f != stdout) std::fclose(f);
  for (const Result& r : results)
    if (!r.error.empty()) return 1;
  return 0;
}
