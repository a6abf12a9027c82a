// Every offset read here is checked against the file's size first, so a
// truncated or hostile file yields an error rather than a wild read.
#include "pe_image.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>

namespace pecheck {
namespace {

// Turns the bytes of a PE32 file into a PeImage. Data goes from readPeFile to readPeImage, which
// reads the headers, builds a Layout from the section table, then has readImports, readExports and
// readVersionResource follow their directories through it. Layout turns an address of the loaded
// image into a file offset, and the one Reader they share checks that offset against the file's
// size. A failed read gives 0 and leaves its reason in Reader::error, so callers must look at
// error before they take a 0 for an end mark or an absent table.
struct Reader {
  const std::vector<uint8_t>& bytes;
  std::string error;

  bool has(uint64_t offset, uint64_t size) const { return offset + size <= bytes.size(); }
  uint32_t le(uint64_t offset, int width) {
    if (!has(offset, width)) {
      // Only the first failure is kept, since later ones may merely follow from the 0 it returned.
      if (error.empty())
        error = "read past the end of the file at offset " + std::to_string(offset);
      return 0;
    }
    uint32_t v = 0;
    // Little-endian: starting from the highest byte, 50 45 00 00 becomes 0x00004550.
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | bytes[offset + i];
    return v;
  }
  uint16_t u16(uint64_t offset) { return static_cast<uint16_t>(le(offset, 2)); }
  uint32_t u32(uint64_t offset) { return le(offset, 4); }
};

// The three vectors run in step: index i is the same section in each.
struct Layout {
  std::vector<Section> sections;
  std::vector<uint32_t> rawOffsets;  // file offset of each section's data
  std::vector<uint32_t> rawSizes;

  // The file offset of an address of the loaded image, if it lies in a section.
  std::optional<uint64_t> fileOffset(uint32_t rva) const {
    for (size_t i = 0; i < sections.size(); ++i) {
      // Either size may be the larger one: raw data is padded in the file, while zero-filled data
      // exists only in memory.
      uint32_t span = std::max(sections[i].virtualSize, rawSizes[i]);
      // The first comparison keeps the subtraction from wrapping, and no section end is computed
      // that could overflow.
      if (rva >= sections[i].rva && rva - sections[i].rva < span) {
        uint32_t within = rva - sections[i].rva;
        if (within >= rawSizes[i]) return std::nullopt;  // zero-filled, not in the file
        // With RVA 0x1000 and raw offset 0x200, address 0x1040 gives 0x240. The result may still
        // lie past the end of a truncated file, so whoever reads there checks it.
        return uint64_t{rawOffsets[i]} + within;
      }
    }
    return std::nullopt;
  }
};

// Reads a NUL-ended string at an address of the image. It checks the bounds itself and does not
// set r.error, so nullopt is the only sign of an unmapped address, a missing NUL or a string over
// 4096 characters.
std::optional<std::string> cString(Reader& r, const Layout& layout, uint32_t rva) {
  auto off = layout.fileOffset(rva);
  if (!off) return std::nullopt;
  std::string s;
  for (uint64_t i = *off; i < r.bytes.size(); ++i) {
    if (r.bytes[i] == 0) return s;
    s += static_cast<char>(r.bytes[i]);
    if (s.size() > 4096) return std::nullopt;
  }
  return std::nullopt;
}

// Returns false so that a bool reader can report and leave in one statement; the caller may pass
// no error string.
bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

bool readImports(Reader& r, const Layout& layout, uint32_t dirRva, PeImage& image,
                 std::string* error) {
  auto dir = layout.fileOffset(dirRva);
  if (!dir) return fail(error, "the import directory lies outside every section");
  // Descriptors are 20 bytes each, and the walk ends at the null descriptor, not at the
  // directory's stated size.
  for (uint64_t desc = *dir;; desc += 20) {
    uint32_t lookupRva = r.u32(desc);
    uint32_t nameRva = r.u32(desc + 12);
    uint32_t thunkRva = r.u32(desc + 16);
    // Must come before the null test: three failed reads give zeros and would pass for the end of
    // the directory.
    if (!r.error.empty()) return fail(error, r.error);
    if (lookupRva == 0 && nameRva == 0 && thunkRva == 0) return true;  // the null descriptor
    ImportedDll dll;
    auto name = cString(r, layout, nameRva);
    if (!name) return fail(error, "an import descriptor's DLL name is unreadable");
    dll.dll = *name;
    // The lookup table names the functions; the thunk table is the same
    // before binding, and the only one when the lookup table is missing.
    auto table = layout.fileOffset(lookupRva != 0 ? lookupRva : thunkRva);
    if (!table)
      return fail(error, "the lookup table of " + dll.dll + " lies outside every section");
    for (uint64_t entry = *table;; entry += 4) {
      uint32_t v = r.u32(entry);
      // Checked before the test for 0, as a table cut off by the end of the file would otherwise
      // seem properly ended.
      if (!r.error.empty()) return fail(error, r.error);
      if (v == 0) break;
      // The top bit marks an import by ordinal, held in the low 16 bits: 0x80000007 is ordinal 7.
      if (v & 0x80000000u) {
        dll.ordinals.push_back(static_cast<uint16_t>(v & 0xffff));
      } else {
        auto fn = cString(r, layout, v + 2);  // after the 16-bit hint
        if (!fn) return fail(error, "an import name of " + dll.dll + " is unreadable");
        dll.names.push_back(*fn);
      }
      if (dll.names.size() + dll.ordinals.size() > 100000)
        return fail(error, "an unending lookup table");
    }
    image.imports.push_back(std::move(dll));
    if (image.imports.size() > 10000) return fail(error, "an unending import directory");
  }
}

// Collects the exported names only. Functions exported by ordinal alone do not show up in
// exportNames.
bool readExports(Reader& r, const Layout& layout, uint32_t dirRva, PeImage& image,
                 std::string* error) {
  auto dir = layout.fileOffset(dirRva);
  if (!dir) return fail(error, "the export directory lies outside every section");
  uint32_t nameCount = r.u32(*dir + 24);
  uint32_t namesRva = r.u32(*dir + 32);
  if (!r.error.empty()) return fail(error, r.error);
  if (nameCount > 100000) return fail(error, "an implausible number of export names");
  if (nameCount == 0) return true;
  auto names = layout.fileOffset(namesRva);
  if (!names) return fail(error, "the export name table lies outside every section");
  for (uint32_t i = 0; i < nameCount; ++i) {
    auto name = cString(r, layout, r.u32(*names + 4ull * i));
    // Both tests are needed: a failed read of the name pointer gives address 0, which a section
    // might cover.
    if (!name || !r.error.empty()) return fail(error, "an export name is unreadable");
    image.exportNames.push_back(*name);
  }
  return true;
}

// One node of a VS_VERSIONINFO tree: a length, the length and type of its
// value, a UTF-16 key, the value and the children, each part starting on a
// 32-bit boundary of the block.
struct VersionNode {
  std::string key;
  uint64_t value = 0;       // offset of the value in the file
  uint64_t valueBytes = 0;  // its length in bytes
  uint16_t type = 0;        // 1: text, 0: binary
  std::vector<VersionNode> children;
};

// Rounds `at` up to the next multiple of 4 counted from base, not from the start of the file. With
// base 0x460, 0x46e becomes 0x470; an aligned offset stays as it is.
uint64_t align4(uint64_t base, uint64_t at) { return at + ((base - at) & 3); }

// UTF-16 text from `at` up to its NUL or `end`; characters past ASCII as '?'.
std::string utf16Text(Reader& r, uint64_t at, uint64_t end, uint64_t* after) {
  std::string s;
  for (; at + 2 <= end; at += 2) {
    uint16_t c = r.u16(at);
    if (c == 0) {
      at += 2;
      break;
    }
    s += c < 0x80 ? static_cast<char>(c) : '?';
  }
  if (after) *after = at;
  return s;
}

// Reads the node at `at` and, by recursion, its children, each confined to its parent's end. The
// offsets stored in the node are file offsets, and base stays the start of the whole block at
// every depth because alignment counts from there.
bool readVersionNode(Reader& r, uint64_t base, uint64_t at, uint64_t end, int depth,
                     VersionNode& node, std::string* error) {
  // The top node is depth 0, StringFileInfo 1, its table 2 and a string 3, so the limit leaves one
  // level to spare and bounds the recursion on a malformed file.
  if (depth > 4) return fail(error, "the version resource nests too deep");
  if (at + 6 > end) return fail(error, "a version resource node is cut off");
  uint16_t length = r.u16(at);
  uint16_t valueLength = r.u16(at + 2);
  node.type = r.u16(at + 4);
  // A length of at least the 6-byte header also guarantees that the parent's loop over its
  // children moves forward.
  if (length < 6 || at + length > end)
    return fail(error, "a version resource node's length leaves its block");
  uint64_t nodeEnd = at + length, after = 0;
  node.key = utf16Text(r, at + 6, nodeEnd, &after);
  node.value = align4(base, after);
  // Text values count 16-bit characters, the NUL included: "3.01" has length 5 and takes 10 bytes.
  node.valueBytes = node.type == 1 ? 2ull * valueLength : valueLength;
  if (node.value + node.valueBytes > nodeEnd)
    return fail(error, "a version resource value leaves its node");
  // Fewer than 6 bytes left over cannot hold a node header and are passed over as padding.
  for (uint64_t child = align4(base, node.value + node.valueBytes); child + 6 <= nodeEnd;) {
    VersionNode c;
    if (!readVersionNode(r, base, child, nodeEnd, depth + 1, c, error)) return false;
    // A node's length leaves out the padding after it, so the next sibling starts at the
    // rounded-up offset.
    child = align4(base, child + r.u16(child));
    node.children.push_back(std::move(c));
  }
  return r.error.empty() || fail(error, r.error);
}

// Resource directory: type, then name, then language; the first entry of
// each level below the type RT_VERSION (16).
bool readVersionResource(Reader& r, const Layout& layout, uint32_t dirRva, PeImage& image,
                         std::string* error) {
  auto root = layout.fileOffset(dirRva);
  if (!root) return fail(error, "the resource directory lies outside every section");
  uint64_t dir = *root;
  for (int level = 0; level < 3; ++level) {
    // Named entries and numbered entries are counted separately but stand in one array after the
    // 16-byte header.
    uint32_t entries = uint32_t{r.u16(dir + 12)} + r.u16(dir + 14);
    if (!r.error.empty()) return fail(error, r.error);
    uint64_t entry = dir + 16;
    if (level == 0) {
      uint32_t i = 0;
      while (i < entries && r.u32(entry + 8ull * i) != 16) ++i;
      // Resources without a version are no error: image.version stays empty. A failed read gives
      // 0, never 16, so it also ends up here and is reported.
      if (i == entries) return r.error.empty() || fail(error, r.error);  // no version
      entry += 8ull * i;
    } else if (entries == 0) {
      return fail(error, "an empty resource directory below the version type");
    }
    uint32_t target = r.u32(entry + 4);
    if (!r.error.empty()) return fail(error, r.error);
    bool subdirectory = (target & 0x80000000u) != 0;
    // The top bit marks a subdirectory: the type and name levels must have it, the language level
    // must point to a data entry.
    if (subdirectory != (level < 2))
      return fail(error, "the version resource's directory has the wrong depth");
    // Targets count from the start of the resource directory: with the root at 0x1200, 0x80000018
    // leads to 0x1218. The data entry reached last holds an image address instead, which goes
    // through layout.
    dir = *root + (target & 0x7fffffffu);
  }
  uint32_t dataRva = r.u32(dir);
  uint32_t dataSize = r.u32(dir + 4);
  auto data = layout.fileOffset(dataRva);
  if (!r.error.empty()) return fail(error, r.error);
  if (!data || !r.has(*data, dataSize))
    return fail(error, "the version resource lies outside the file");

  VersionNode top;
  if (!readVersionNode(r, *data, *data, *data + dataSize, 0, top, error)) return false;
  // The 52 bytes are the thirteen 32-bit words of the fixed part, so the reads below stay inside
  // the value.
  if (top.key != "VS_VERSION_INFO" || top.valueBytes < 52 || r.u32(top.value) != 0xFEEF04BDu)
    return fail(error, "the version resource has no fixed file information");
  VersionInfo v;
  v.fileVersionMS = r.u32(top.value + 8);
  v.fileVersionLS = r.u32(top.value + 12);
  v.productVersionMS = r.u32(top.value + 16);
  v.productVersionLS = r.u32(top.value + 20);
  v.fileOS = r.u32(top.value + 32);
  v.fileType = r.u32(top.value + 36);
  for (const VersionNode& info : top.children) {
    if (info.key != "StringFileInfo" || info.children.empty()) continue;
    // Only the first string table, thus one language, is taken.
    const VersionNode& table = info.children.front();
    v.stringTable = table.key;
    for (const VersionNode& str : table.children)
      v.strings[str.key] = utf16Text(r, str.value, str.value + str.valueBytes, nullptr);
  }
  if (!r.error.empty()) return fail(error, r.error);
  image.version = std::move(v);
  return true;
}

}  // namespace

// Returns the first descriptor that matches. The pointer goes into imports and lasts only as long
// as that vector is left unchanged.
const ImportedDll* PeImage::importsFrom(const std::string& dll) const {
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  for (const auto& d : imports)
    if (lower(d.dll) == lower(dll)) return &d;
  return nullptr;
}

// Goes by the virtual size alone, unlike Layout::fileOffset, so raw padding beyond it belongs to
// no section here.
const Section* PeImage::sectionAt(uint32_t rva) const {
  for (const auto& s : sections)
    if (rva >= s.rva && rva - s.rva < s.virtualSize) return &s;
  return nullptr;
}

std::optional<PeImage> readPeImage(const std::vector<uint8_t>& bytes, std::string* error) {
  Reader r{bytes, {}};
  if (!r.has(0, 64) || bytes[0] != 'M' || bytes[1] != 'Z') {
    fail(error, "no MZ header");
    return std::nullopt;
  }
  uint32_t pe = r.u32(0x3c);
  // 24 bytes cover the signature and the 20-byte file header, which is then read without further
  // checks.
  if (!r.has(pe, 24) || r.u32(pe) != 0x00004550) {
    fail(error, "no PE signature");
    return std::nullopt;
  }
  PeImage image;
  uint64_t fileHeader = pe + 4;
  image.machine = r.u16(fileHeader);
  uint16_t sectionCount = r.u16(fileHeader + 2);
  uint16_t optionalSize = r.u16(fileHeader + 16);
  image.timeDateStamp = r.u32(fileHeader + 4);
  image.characteristics = r.u16(fileHeader + 18);

  uint64_t opt = fileHeader + 20;
  image.optionalMagic = r.u16(opt);
  if (image.optionalMagic != 0x10b) {
    fail(error, "not a PE32 (32-bit) optional header");
    return std::nullopt;
  }
  image.entryRva = r.u32(opt + 16);
  image.imageBase = r.u32(opt + 28);
  image.majorImageVersion = r.u16(opt + 44);
  image.minorImageVersion = r.u16(opt + 46);
  image.sizeOfImage = r.u32(opt + 56);
  image.checkSum = r.u32(opt + 64);
  image.subsystem = r.u16(opt + 68);
  uint32_t dirCount = r.u32(opt + 92);
  auto dirEntry = [&](uint32_t index, uint32_t* rva, uint32_t* size) {
    // An entry must be within both the stated count and the optional header's size: with 224
    // bytes, index 15 ends exactly at 224. Otherwise the outputs keep their 0, which means no such
    // directory.
    if (index >= dirCount || 96 + 8ull * index + 8 > optionalSize) return;
    *rva = r.u32(opt + 96 + 8ull * index);
    if (size) *size = r.u32(opt + 96 + 8ull * index + 4);
  };
  uint32_t importRva = 0, importSize = 0;
  dirEntry(0, &image.exportDirRva, &image.exportDirSize);
  dirEntry(1, &importRva, &importSize);
  dirEntry(2, &image.resourceDirRva, nullptr);
  dirEntry(5, &image.relocDirRva, &image.relocDirSize);
  dirEntry(9, &image.tlsDirRva, nullptr);

  Layout layout;
  // The section table follows the optional header at its stated size, which may differ from file
  // to file.
  uint64_t table = opt + optionalSize;
  for (uint16_t i = 0; i < sectionCount; ++i) {
    uint64_t h = table + 40ull * i;
    if (!r.has(h, 40)) {
      fail(error, "the section table is cut off");
      return std::nullopt;
    }
    Section s;
    // A name that fills all 8 bytes has no NUL, hence the bounded length.
    s.name.assign(reinterpret_cast<const char*>(&bytes[h]),
                  strnlen(reinterpret_cast<const char*>(&bytes[h]), 8));
    s.virtualSize = r.u32(h + 8);
    s.rva = r.u32(h + 12);
    s.characteristics = r.u32(h + 36);
    layout.sections.push_back(s);
    layout.rawSizes.push_back(r.u32(h + 16));
    layout.rawOffsets.push_back(r.u32(h + 20));
  }
  // One check covers the header reads above, because the first error sticks. It must precede the
  // directories, whose addresses would read as 0 and be skipped as absent.
  if (!r.error.empty()) {
    fail(error, r.error);
    return std::nullopt;
  }
  image.sections = layout.sections;
  if (importRva != 0 && !readImports(r, layout, importRva, image, error)) return std::nullopt;
  if (image.exportDirRva != 0 && !readExports(r, layout, image.exportDirRva, image, error))
    return std::nullopt;
  if (image.resourceDirRva != 0 &&
      !readVersionResource(r, layout, image.resourceDirRva, image, error))
    return std::nullopt;
  return image;
}

std::optional<PeImage> readPeFile(const std::string& path, std::string* error) {
  // Binary mode matters on Windows, where text mode would alter line ends and shift every offset.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    fail(error, "cannot open " + path);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  return readPeImage(bytes, error);
}

}  // namespace pecheck
