// The validator's results as JUnit XML, for CI systems: a test suite for the
// module, a test case for loading and unloading, for the about entry and
// for each command, and a failure for each rule the unit broke, with its
// message, the run and seed that broke it and its replay (the shrunk script
// where one was made); a unit's notes as its system-out. A module refused
// before any run (an import this host lacks, a module that cannot be
// loaded) is a suite of one failing test case, loading. Every text is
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
  std::string refused;            // why the module was refused before any run, if it was
};

std::string junitXml(const JunitRun& run);

// "a < b &amp; c": text for an XML attribute or element.
std::string xmlEscaped(const std::string& text);

}  // namespace standin::cli
