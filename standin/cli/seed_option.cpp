/*
 * Adds the --seed option, turns its text into a 64-bit number and makes a seed from the clock.
 * Parsing the command line fills a SeedOption, which must outlive the parse; readSeed then tells a
 * seed left out from one that is wrong.
 */
#include "standin/cli/seed_option.h"

#include <chrono>

namespace standin::cli {

namespace {

// Digits alone, no sign, within 64 bits.
bool parseSeed(const std::string& text, uint64_t* seed) {
  if (text.empty() || text.size() > 20) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tested before the multiplication, which would wrap: after 1844674407370955161 a digit 5
    // gives the largest seed, and a 6 is refused.
    if (v > (UINT64_MAX - digit) / 10) return false;
    v = v * 10 + digit;
  }
  *seed = v;
  return true;
}

}  // namespace

CLI::Option* addSeedOption(CLI::App& app, SeedOption& seed) {
  return app
      .add_option("--seed", seed.text,
                  "the seed of the random answers, 0 to 18446744073709551615 (default: from the "
                  "clock)")
      ->type_name("N")
      ->each([&seed](const std::string&) { seed.given = true; });
}

bool readSeed(const SeedOption& option, std::optional<uint64_t>* seed, std::string* error) {
  if (!option.given) {
    seed->reset();
    return true;
  }
  uint64_t value = 0;
  if (!parseSeed(option.text, &value)) {
    *error = "--seed " + option.text +
             ": not a seed; a seed is a whole number from 0 to 18446744073709551615";
    return false;
  }
  *seed = value;
  return true;
}

uint64_t clockSeed() {
  return static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) %
         1000000007u;
}

}  // namespace standin::cli
