#include <dlfcn.h>

#include <cstdint>
#include <cstring>

#include "standin/cli/check/module_file.h"
#include "standin/cli/check/module_imports.h"

namespace orvel_cli {

namespace {

// The parts of a 32-bit little-endian ELF file that name its imports.
struct SectionHeader {
  // Ten four-byte fields, 40 bytes without padding. Records are copied straight from the file, so
  // the order and widths must stay as ELF has them.
  uint32_t name, type, flags, addr, offset, size, link, info, align, entsize;
};
struct Symbol {
  uint32_t name, value, size;
  uint8_t info, other;
  uint16_t shndx;
};
constexpr uint32_t kDynSym = 11;
// A symbol's binding, kept in the upper four bits of info. Weak symbols have another binding, so
// an unresolved weak import is not reported.
constexpr uint8_t kGlobal = 1;

}  // namespace

std::string missingHostImports(const std::string& modulePath) {
  std::string file;
  if (!readModuleFile(modulePath, &file) || file.size() < 52 ||
      file.compare(0, 4,
                   "\x7f"
                   "ELF") != 0 ||
      file[4] != 1 || file[5] != 1)
    return {};
  uint32_t shoff = 0;
  uint16_t shentsize = 0, shnum = 0;
  if (!readAt(file, 32, &shoff) || !readAt(file, 46, &shentsize) || !readAt(file, 48, &shnum) ||
      shentsize != sizeof(SectionHeader))
    return {};
  std::string missing;
  for (uint16_t i = 0; i < shnum; ++i) {
    SectionHeader sh;
    if (!readAt(file, shoff + uint64_t{i} * shentsize, &sh) || sh.type != kDynSym) continue;
    SectionHeader strings;
    if (!readAt(file, shoff + uint64_t{sh.link} * shentsize, &strings)) return {};
    for (uint64_t at = sh.offset; at + sizeof(Symbol) <= uint64_t{sh.offset} + sh.size;
         at += sizeof(Symbol)) {
      Symbol sym;
      if (!readAt(file, at, &sym) || sym.shndx != 0 || (sym.info >> 4) != kGlobal) continue;
      uint64_t nameAt = uint64_t{strings.offset} + sym.name;
      if (sym.name == 0 || sym.name >= strings.size || nameAt >= file.size()) continue;
      std::string name(file.c_str() + nameAt, strnlen(file.c_str() + nameAt, file.size() - nameAt));
      if (dlsym(RTLD_DEFAULT, name.c_str()) == nullptr)
        missing += (missing.empty() ? "" : ", ") + name;
    }
  }
  return missing;
}

}  // namespace orvel_cli
