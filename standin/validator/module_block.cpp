#include "standin/validator/module_block.h"

#include <cstring>

#include "standin/drawing/shown_text.h"
#include "standin/interface/host_records.h"

namespace standin::cli {

namespace {

// The module's bytes as they are, also where an instrumented module keeps
// a red zone between its own objects (the image is readable there): byte
// by byte, without the checks of AddressSanitizer.
[[gnu::no_sanitize_address]] void copyOut(void* to, const void* from, size_t n) {
  auto* out = static_cast<unsigned char*>(to);
  const volatile unsigned char* in = static_cast<const volatile unsigned char*>(from);
  for (size_t i = 0; i < n; ++i) out[i] = in[i];
}

// Reads of the module's memory that stay inside its image.
class ImageReader {
 public:
  explicit ImageReader(const std::vector<standin::ImageRange>& ranges) : ranges_(ranges) {}
  // The bytes readable from `address` on, in one range (0 outside them all).
  size_t readableFrom(uintptr_t address) const {
    for (const standin::ImageRange& r : ranges_)
      if (address >= r.begin && address < r.end) return r.end - address;
    return 0;
  }
  bool holds(const void* address, size_t n) const {
    return readableFrom(reinterpret_cast<uintptr_t>(address)) >= n;
  }
  template <typename T>
  bool read(const void* address, T* out) const {
    if (!holds(address, sizeof(T))) return false;
    copyOut(out, address, sizeof(T));
    return true;
  }
  // A byte of the image, at an address holds() has allowed.
  static char byteAt(const char* address) {
    char c;
    copyOut(&c, address, 1);
    return c;
  }

 private:
  const std::vector<standin::ImageRange>& ranges_;
};

bool printableName(const std::string& name) {
  for (char c : name)
    if (c <= ' ' || c > '~') return false;
  return true;
}

// A fault of the block: noted under its rule, the first one also as the
// block's problem.
void noteBreak(ModuleBlock& out, standin::Rule rule, const std::string& detail) {
  out.breaks.push_back({rule, detail});
  if (out.problem.empty()) out.problem = detail;
}

// The block itself, its two lists' places and the about entry; false when
// nothing further can be read.
bool readBlockHead(const ImageReader& reader, const void* at, standin::xp::RegBlock* block,
                   ModuleBlock& out) {
  auto broke = [&](standin::Rule rule, const std::string& detail) { noteBreak(out, rule, detail); };
  if (!reader.read(at, block)) {
    broke(standin::Rule::BlockInModule, "the block lies outside the module's image");
    return false;
  }
  if (block->cmdNames == nullptr || block->cmdProcs == nullptr) {
    broke(standin::Rule::BlockHasLists, block->cmdNames == nullptr
                                            ? "the block has no name list"
                                            : "the block has no handler table");
    return false;
  }
  if (!reader.holds(block->cmdNames, 1)) {
    broke(standin::Rule::BlockInModule, "the name list lies outside the module's image");
    return false;
  }
  standin::xp::CmdProc about = nullptr;
  if (!reader.read(block->cmdProcs, &about)) {
    broke(standin::Rule::BlockInModule, "the handler table lies outside the module's image");
    return false;
  }
  // An about entry outside the image is not called.
  out.hasAbout = about != nullptr && reader.holds(reinterpret_cast<const void*>(about), 1);
  if (about == nullptr)
    broke(standin::Rule::AboutEntryGiven, "entry 0 of the handler table is 0");
  else if (!out.hasAbout)
    broke(standin::Rule::BlockInModule,
          "the about entry lies outside the module's image (it is not called)");
  return true;
}

// The names, each up to its NUL, the list up to the empty name: no further
// than the image goes on; each with its handler.
void readBlockNames(const ImageReader& reader, const standin::xp::RegBlock& block,
                    ModuleBlock& out) {
  auto broke = [&](standin::Rule rule, const std::string& detail) { noteBreak(out, rule, detail); };
  const char* list = block.cmdNames;
  size_t left = reader.readableFrom(reinterpret_cast<uintptr_t>(list));
  size_t pos = 0;
  bool ended = false;
  bool tableLeft = false;  // the table ran out of the image: no entry after is read
  while (pos < left) {
    if (ImageReader::byteAt(list + pos) == 0) {
      ended = true;
      break;
    }
    std::string name;
    while (pos < left && ImageReader::byteAt(list + pos) != 0)
      name.push_back(ImageReader::byteAt(list + pos++));
    if (pos == left) break;  // the name runs to the image's end
    ++pos;
    size_t number = ++out.namesListed;
    std::string shown = "name " + std::to_string(number) + " (" + visibleBytes(name) + ")";
    // A name no one can type is shown, escaped, and not run.
    bool typeable = printableName(name);
    if (!typeable) broke(standin::Rule::CommandNameText, shown);
    standin::xp::CmdProc handler = nullptr;
    const standin::xp::CmdProc* entry = block.cmdProcs + number;
    if (!tableLeft && !reader.read(entry, &handler)) {
      broke(standin::Rule::BlockInModule, "the handler table ends outside the module's image");
      tableLeft = true;
    }
    if (handler == nullptr) {
      broke(standin::Rule::HandlerForEveryName, shown + " has no handler");
      continue;
    }
    // A handler outside the image is not called: its command is not run.
    if (!reader.holds(reinterpret_cast<const void*>(handler), 1)) {
      broke(standin::Rule::BlockInModule,
            shown + ": its handler lies outside the module's image (the command is not run)");
      continue;
    }
    if (!typeable || out.namesListed > kMostCommands) continue;  // more are refused
    out.commands.push_back(std::move(name));
  }
  if (!ended)
    broke(standin::Rule::NameListEnds,
          "no empty name within the " + std::to_string(left) + " bytes of the image after it");
  else if (out.namesListed == 0)
    broke(standin::Rule::CommandsGiven, "the list is empty");
}

}  // namespace

ModuleBlock readModuleBlock(const standin::Host& host,
                            const std::vector<standin::ImageRange>& image) {
  ModuleBlock out;
  const void* at = host.block();
  if (at == nullptr) return out;
  out.registered = true;
  ImageReader reader(image);
  standin::xp::RegBlock block;
  if (readBlockHead(reader, at, &block, out)) readBlockNames(reader, block, out);
  return out;
}

}  // namespace standin::cli
