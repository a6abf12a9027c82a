// The performance suite's program: a stand-in host that loads the real
// plug-in and times its scan commands against plain loops (see
// command_benchmarks.cpp), then FIXLAYER on growing layer tables: the
// benchmark plan (plan.h), under Google Benchmark.
//
// The plug-in is the one beside this program, or the one ORVEL_PLUGIN names.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>

#include "plan.h"
#include "stage.h"
#include "suites.h"

int main(int argc, char** argv) {
  bench::pluginPath = standin::defaultPluginPath();

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  for (const bench::PlannedGroup& group : bench::benchmarkPlan())
    for (const bench::PlannedRun& run : group.members)
      bench::registerCommandOn(run.name, run.command, run.runner, group.kind);

  try {
    benchmark::RunSpecifiedBenchmarks();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvel_bench: %s\n", e.what());
    bench::dropStage();
    return 1;
  }
  benchmark::Shutdown();
  bench::dropStage();
  return 0;
}
