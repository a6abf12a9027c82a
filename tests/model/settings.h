// Counts and seeds taken from the environment, so that a failing case can be
// rerun by its seed and a slow platform (Wine, valgrind) can run fewer.
#pragma once

#include <cstdint>
#include <optional>

namespace orvel_model {

// ORVEL_RANDOM_CASES: how many random cases to run (default 2000).
uint64_t randomCases();
// ORVEL_ENDURANCE_RUNS: how many command runs the endurance test makes (default 100000).
uint64_t enduranceRuns();
// ORVEL_SEED: the one case seed to replay, when set.
std::optional<uint64_t> replaySeed();

}  // namespace orvel_model
