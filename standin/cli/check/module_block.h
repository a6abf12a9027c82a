// What a module registered, read from its registration block as this host
// lays the block out (standin/interface/records.h): its command names, in
// handler order, and whether it has an about entry. The one place where the
// validator reads the block.
#pragma once

#include <string>
#include <vector>

#include "standin/host.h"

namespace orvel_cli {

struct ModuleBlock {
  bool registered = false;
  std::vector<std::string> commands;  // names with a handler
  bool hasAbout = false;
  std::string problem;  // what is wrong with the block, if anything
  std::vector<standin::Violation> breaks;  // the rules its faults break
};

ModuleBlock readModuleBlock(const standin::Host& host);

}  // namespace orvel_cli
