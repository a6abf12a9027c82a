// The validator's results as JUnit XML, for CI systems: a test suite for the
// module, a test case for loading and unloading, for the about entry and
// for each command, and a failure for each rule the unit broke, with its
// message, the run and seed that broke it and its replay. Every text is
// escaped: bytes outside printable ASCII (but line ends and tabs) as \xHH,
// and the XML's own five characters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standin/validator/check_results.h"

namespace standin::cli {

struct JunitRun {
  std::string module;  // the module's path: the suite's name
  uint64_t seed = 0;
  std::vector<UnitResult> units;  // in the report's order
};

std::string junitXml(const JunitRun& run);

// "a < b &amp; c": text for an XML attribute or element.
std::string xmlEscaped(const std::string& text);

}  // namespace standin::cli
