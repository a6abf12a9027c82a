// What a module registered, read from its registration block as this host
// lays the block out (standin/interface/host_records.h): its command names, in
// handler order, and whether it has an about entry, with every fault of the
// block as a broken rule. The block, the name list and the handler table
// are read only where the module's image can be read: a block from anyone
// cannot take the validator down. The one place where the validator reads
// the block.
#pragma once

#include <string>
#include <vector>

#include "standin/host/host.h"
#include "standin/host/loader.h"

namespace standin::cli {

struct ModuleBlock {
  bool registered = false;
  std::vector<std::string> commands;  // names with a handler, as the module wrote them
  size_t namesListed = 0;             // every name of the list, with a handler or not
  bool hasAbout = false;
  std::string problem;                     // what is wrong with the block, if anything
  std::vector<standin::Violation> breaks;  // the rules its faults break
};

// The most commands the validator checks; a block that names more is refused.
constexpr size_t kMostCommands = 4096;

ModuleBlock readModuleBlock(const standin::Host& host,
                            const std::vector<standin::ImageRange>& image);

}  // namespace standin::cli
