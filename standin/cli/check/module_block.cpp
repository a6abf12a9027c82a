#include "standin/cli/check/module_block.h"

#include <cstring>

#include "standin/interface/records.h"

namespace orvel_cli {

namespace {
// Bounds for a block from anyone: the names are read this far at most.
constexpr size_t kLongestNameList = 64 * 1024;
constexpr size_t kMostCommands = 4096;
}  // namespace

ModuleBlock readModuleBlock(const standin::Host& host) {
  ModuleBlock out;
  const auto* block =
      reinterpret_cast<const standin::xp::RegBlock*>(static_cast<const void*>(host.block()));
  if (block == nullptr) return out;
  out.registered = true;
  if (block->cmdNames == nullptr || block->cmdProcs == nullptr) {
    out.problem = "the block has no name list or no handler table";
    return out;
  }
  out.hasAbout = block->cmdProcs[0] != nullptr;
  const char* list = block->cmdNames;
  size_t at = 0;
  while (at < kLongestNameList && list[at] != 0 && out.commands.size() < kMostCommands) {
    size_t n = strnlen(list + at, kLongestNameList - at);
    // Entry i of the table is the handler of the i-th name, from 1.
    if (block->cmdProcs[out.commands.size() + 1] == nullptr) {
      out.problem = "the name " + std::string(list + at, n) + " has no handler";
      break;
    }
    out.commands.emplace_back(list + at, n);
    at += n + 1;
  }
  return out;
}

}  // namespace orvel_cli
