// The portable timing harness: the same cases as the Google Benchmark
// suite (cases.h), timed with the standard clock, so that the suite runs
// where Google Benchmark does not (the Windows build under Wine, against
// the real orvel.dll). Writes its results as Google Benchmark's JSON, with
// the fields bench/table.py reads.
//
//   orvel_timing [--filter=TEXT] [--repetitions=N] [--min-time=SECONDS] [--out=FILE]
//   orvel_timing --count [--filter=TEXT]
//
// The filter keeps the benchmarks whose names contain TEXT, or end in it
// when it ends in '$' ("/10000$").
// Each benchmark's figure is the median over the repetitions of the time
// per run, each repetition timing runs until min-time has passed.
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
#include <string>
#include <vector>

#include "cases.h"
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

struct Entry {
  std::string name;
  const char* command;
  Runner runner;
  DrawingKind kind;
};

struct Result {
  std::string name;
  double seconds = 0;  // per run: the median
  size_t entities = 0;
  std::string error;
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// One repetition: runs until minTime has passed; the time per run.
double timeRuns(CaseRunner& cases, Reset reset, double minTime) {
  double timed = 0;
  long runs = 0;
  int parity = 0;
  while (timed < minTime || runs < 2) {
    Clock::time_point start = Clock::now();
    cases.run(parity);
    timed += seconds(Clock::now() - start);
    ++runs;
    if (reset == Reset::None)
      parity ^= 1;
    else
      cases.reset();
  }
  return timed / static_cast<double>(runs);
}

}  // namespace

// The one run that callgrind counts. Not inlined, so that it can be named.
[[gnu::noinline]] void countedRun(CaseRunner& cases) {
  cases.run(0);
  __asm__ volatile("" ::: "memory");
}

namespace {

Result measure(const Entry& e, const Options& o) {
  Result r{e.name, 0, e.kind.entities, {}};
  Stage& stage = stageFor(e.kind);
  const CommandCase& c = caseOf(e.command);
  CaseRunner cases(stage, c, e.runner);
  if (e.runner == Runner::Command || e.runner == Runner::Limit) {
    std::string difference = cases.differenceFromFloor();
    if (!difference.empty()) {
      r.error = std::string(runnerName(e.runner)) + "/" + c.command +
                " and its floor disagree: " + difference;
      return r;
    }
  }
  if (o.count) {
    cases.run(0);
    if (c.reset != Reset::None) cases.reset();
    countedRun(cases);
    if (c.reset != Reset::None) cases.reset();
    stage.restore();
    return r;
  }
  std::vector<double> times;
  for (int i = 0; i < o.repetitions; ++i) times.push_back(timeRuns(cases, c.reset, o.minTime));
  stage.restore();
  std::sort(times.begin(), times.end());
  r.seconds = times[times.size() / 2];
  return r;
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

std::vector<Entry> entries() {
  std::vector<Entry> out;
  for (size_t n : {1000u, 10000u, 100000u, 1000000u}) {
    DrawingKind kind{n, 32, true};
    out.push_back({"empty/" + std::to_string(n), "C2LW", Runner::Empty, kind});
    for (const CommandCase& c : commandCases())
      for (Runner r : {Runner::Command, Runner::Limit, Runner::Floor})
        out.push_back({std::string(runnerName(r)) + "/" + c.command + "/" + std::to_string(n),
                       c.command, r, kind});
  }
  for (int layers : {10, 100, 1000, 10000}) {
    DrawingKind kind{1000000, layers, false};
    std::string suffix = "/layers:" + std::to_string(layers) + "/1000000";
    out.push_back({"growth/FIXLAYER" + suffix, "FIXLAYER", Runner::Command, kind});
    out.push_back({"growth/C2LW" + suffix, "C2LW", Runner::Command, kind});
  }
  return out;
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
#if defined(ORVEL_BUILT_PLUGIN)
  if (std::getenv("ORVEL_PLUGIN") == nullptr) setenv("ORVEL_PLUGIN", ORVEL_BUILT_PLUGIN, 1);
#endif
  bench::pluginPath = standin::defaultPluginPath();
  std::vector<Result> results;
  try {
    for (const Entry& e : entries()) {
      if (!selected(e.name, o.filter)) continue;
      results.push_back(measure(e, o));
      const Result& r = results.back();
      if (o.count && r.error.empty())
        std::printf("%s %zu\n", r.name.c_str(), r.entities);
      else if (r.error.empty())
        std::fprintf(stderr, "%-40s %10.2f us %8.2f ns/entity\n", r.name.c_str(), r.seconds * 1e6,
                     r.seconds * 1e9 / static_cast<double>(r.entities));
      else
        std::fprintf(stderr, "%-40s ERROR %s\n", r.name.c_str(), r.error.c_str());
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
