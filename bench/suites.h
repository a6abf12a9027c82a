// The benchmarks under Google Benchmark, registered by main from the plan
// (plan.h).
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "cases.h"
#include "stage.h"

namespace bench {

// One benchmark of a command (or of its limit, or its floor) on one drawing, under `name`.
benchmark::internal::Benchmark* registerCommandOn(const std::string& name,
                                                  const std::string& command, Runner runner,
                                                  const DrawingKind& kind);

}  // namespace bench
