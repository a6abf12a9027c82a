/*
 * Reads each setting from the environment when asked; unset or empty gives the default, or no
 * seed.
 */
#include "model/settings.h"

#include <cstdlib>
#include <string>

namespace orvel_model {

namespace {
std::optional<uint64_t> fromEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return std::nullopt;
  // Base 0 also takes hex and octal: 0x10 is 16, 010 is 8.
  return std::strtoull(v, nullptr, 0);
}
}  // namespace

uint64_t randomCases() { return fromEnv("ORVEL_RANDOM_CASES").value_or(2000); }
uint64_t enduranceRuns() { return fromEnv("ORVEL_ENDURANCE_RUNS").value_or(100000); }
std::optional<uint64_t> replaySeed() { return fromEnv("ORVEL_SEED"); }

}  // namespace orvel_model
