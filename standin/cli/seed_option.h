// --seed, as check and diff take it: one option, one parser, one message and
// one seed from the clock when none is given. A seed is a whole number from
// 0 to 18446744073709551615, written in digits alone (no sign: "-1" is no
// seed, rather than a seed wrapped round).
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>

namespace standin::cli {

struct SeedOption {
  std::string text;
  bool given = false;
};

// Adds --seed N to `app`, its help ending in the range and the default.
CLI::Option* addSeedOption(CLI::App& app, SeedOption& seed);

// The seed given, or nullopt when none was; false, with what is wrong in
// `error` ("--seed -1: not a seed; ..."), when the text is no seed.
bool readSeed(const SeedOption& option, std::optional<uint64_t>* seed, std::string* error);

// A seed for a check or diff given none: from the clock, so each run tries
// other answers (and names its seed for a replay).
uint64_t clockSeed();

}  // namespace standin::cli
