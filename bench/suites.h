// The benchmark families, registered by main in the order they run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "cases.h"
#include "stage.h"

namespace bench {

// Every scan command, its limit and its floor, and the empty scan, on drawings of each of `sizes`
// entities.
void registerCommandBenchmarks(const std::vector<size_t>& sizes);
// FIXLAYER on growing layer tables, each against one C2LW run on the same drawing.
void registerGrowthBenchmarks(size_t entities, const std::vector<int>& layerCounts);

// One benchmark of a command (or of its limit, or its floor) on one drawing, under `name`.
benchmark::internal::Benchmark* registerCommandOn(const std::string& name,
                                                  const std::string& command, Runner runner,
                                                  const DrawingKind& kind);

// The layers of the drawings of the command benchmarks, besides "MERGE"
// and "STANDARD".
constexpr int kCommandDrawingLayers = 32;

}  // namespace bench
