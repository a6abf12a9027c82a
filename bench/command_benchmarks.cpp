// Each scan command, run through the lean host on the plug-in, beside its
// hand-written limit, the host loop with an empty procedure, and its floor,
// on the same records (cases.h).
//
// Every timed iteration does the same work: the cases without a reset
// alternate two answers; the others are reset after each run, and timed by
// hand so that the clock covers the run alone, never the reset. Before its
// first timing on a drawing, each command and each limit is run once beside
// one run of its floor, and the two drawings must come out the same.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "cases.h"
#include "suites.h"

namespace bench {

namespace {

void setCounters(benchmark::State& state, size_t visited) {
  state.counters["entities"] = static_cast<double>(visited);
  // Nanoseconds per visited entity: visited*1e-9 per iteration, inverted rate.
  state.counters["ns_per_entity"] = benchmark::Counter(
      static_cast<double>(visited) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

double secondsOf(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void runCase(benchmark::State& state, const CommandCase& c, Runner runner,
             const DrawingKind& kind) {
  Stage& stage = stageFor(kind);
  CaseRunner cases(stage, c, runner);
  std::string checkedAs = std::string(runnerName(runner)) + "/" + c.command;
  if ((runner == Runner::Command || runner == Runner::Limit) &&
      stage.checked.insert(checkedAs).second) {
    std::string difference = cases.differenceFromFloor();
    if (!difference.empty()) {
      stage.checked.erase(checkedAs);
      state.SkipWithError((checkedAs + " and its floor disagree: " + difference).c_str());
      return;
    }
  }
  if (c.reset == Reset::None) {
    int parity = 0;
    for (auto _ : state) {
      cases.run(parity);
      benchmark::ClobberMemory();
      parity ^= 1;
    }
  } else {
    for (auto _ : state) {
      auto start = std::chrono::steady_clock::now();
      cases.run(0);
      benchmark::ClobberMemory();
      state.SetIterationTime(secondsOf(std::chrono::steady_clock::now() - start));
      cases.reset();
    }
  }
  stage.restore();
  setCounters(state, kind.entities);
}

}  // namespace

benchmark::internal::Benchmark* registerCommandOn(const std::string& name,
                                                  const std::string& command, Runner runner,
                                                  const DrawingKind& kind) {
  const CommandCase& c = caseOf(command);
  benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(
      name.c_str(), [&c, runner, kind](benchmark::State& s) { runCase(s, c, runner, kind); });
  b->Unit(benchmark::kMicrosecond);
  if (c.reset == Reset::None)
    b->UseRealTime();
  else
    b->UseManualTime();
  return b;
}

}  // namespace bench
