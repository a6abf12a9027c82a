// Natively a module's undefined symbols come from the host program or from
// the libraries the module itself needs (DT_NEEDED, found along its own run
// path as the dynamic loader finds them): a name that neither provides is
// a missing host operation.
#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "standin/validator/module_file.h"
#include "standin/validator/module_imports.h"

namespace standin::cli {

namespace {

// The parts of a 32-bit little-endian ELF file that name its imports.
struct SectionHeader {
  uint32_t name, type, flags, addr, offset, size, link, info, align, entsize;
};
struct Symbol {
  uint32_t name, value, size;
  uint8_t info, other;
  uint16_t shndx;
};
struct Dynamic {
  int32_t tag;
  uint32_t value;
};
constexpr uint32_t kDynSym = 11;
constexpr uint32_t kDynamicSection = 6;
constexpr int32_t kNeeded = 1, kRpath = 15, kRunpath = 29;
constexpr uint8_t kGlobal = 1;

std::string stringAt(const std::string& file, const SectionHeader& strings, uint32_t offset) {
  uint64_t at = uint64_t{strings.offset} + offset;
  if (offset >= strings.size || at >= file.size()) return {};
  return std::string(file.c_str() + at, strnlen(file.c_str() + at, file.size() - at));
}

// The libraries the module needs, opened (lazily, without binding) along
// its run path, then the loader's own search.
class NeededLibraries {
 public:
  NeededLibraries(const std::string& file, const std::string& modulePath,
                  const std::vector<SectionHeader>& sections) {
    std::string origin = std::filesystem::path(modulePath).parent_path().string();
    for (const SectionHeader& sh : sections) {
      if (sh.type != kDynamicSection || sh.link >= sections.size()) continue;
      const SectionHeader& strings = sections[sh.link];
      std::vector<std::string> needed, dirs;
      for (uint64_t at = sh.offset; at + sizeof(Dynamic) <= uint64_t{sh.offset} + sh.size;
           at += sizeof(Dynamic)) {
        Dynamic d;
        if (!readAt(file, at, &d) || d.tag == 0) break;
        if (d.tag == kNeeded) needed.push_back(stringAt(file, strings, d.value));
        if (d.tag == kRpath || d.tag == kRunpath) {
          std::string path = stringAt(file, strings, d.value);
          size_t from = 0;
          while (from <= path.size()) {
            size_t colon = path.find(':', from);
            std::string dir = path.substr(from, colon - from);
            for (const char* o : {"$ORIGIN", "${ORIGIN}"})
              if (size_t p = dir.find(o); p != std::string::npos)
                dir.replace(p, std::strlen(o), origin);
            if (!dir.empty()) dirs.push_back(dir);
            if (colon == std::string::npos) break;
            from = colon + 1;
          }
        }
      }
      for (const std::string& name : needed) open(name, dirs);
    }
  }
  ~NeededLibraries() {
    for (void* h : handles_) dlclose(h);
  }
  bool provides(const std::string& symbol) const {
    for (void* h : handles_)
      if (dlsym(h, symbol.c_str()) != nullptr) return true;
    return false;
  }

 private:
  void open(const std::string& name, const std::vector<std::string>& dirs) {
    if (name.empty()) return;
    void* h = nullptr;
    if (name.find('/') == std::string::npos) {
      for (const std::string& dir : dirs) {
        std::error_code ec;
        std::string path = dir + "/" + name;
        if (std::filesystem::exists(path, ec) &&
            (h = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL)) != nullptr)
          break;
      }
    }
    if (h == nullptr) h = dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (h != nullptr) handles_.push_back(h);
  }
  std::vector<void*> handles_;
};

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
  std::vector<SectionHeader> sections(shnum);
  for (uint16_t i = 0; i < shnum; ++i)
    if (!readAt(file, shoff + uint64_t{i} * shentsize, &sections[i])) return {};
  std::vector<std::string> unknown;  // to the host program
  for (const SectionHeader& sh : sections) {
    if (sh.type != kDynSym) continue;
    if (sh.link >= sections.size()) return {};
    const SectionHeader& strings = sections[sh.link];
    for (uint64_t at = sh.offset; at + sizeof(Symbol) <= uint64_t{sh.offset} + sh.size;
         at += sizeof(Symbol)) {
      Symbol sym;
      if (!readAt(file, at, &sym) || sym.shndx != 0 || (sym.info >> 4) != kGlobal) continue;
      std::string name = sym.name == 0 ? std::string() : stringAt(file, strings, sym.name);
      if (!name.empty() && dlsym(RTLD_DEFAULT, name.c_str()) == nullptr) unknown.push_back(name);
    }
  }
  std::string missing;
  if (unknown.empty()) return missing;
  NeededLibraries libraries(file, modulePath, sections);
  for (const std::string& name : unknown)
    if (!libraries.provides(name)) missing += (missing.empty() ? "" : ", ") + name;
  return missing;
}

}  // namespace standin::cli
