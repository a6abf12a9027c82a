// The PE reader on small images made here, so that the checks of the built
// DLL rest on a reader that is itself known to read right and to refuse
// broken files instead of reading past them.
#include "pe_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

using pecheck::readPeImage;

// A minimal PE32 DLL: headers, then one section at RVA 0x1000 (file offset
// 0x200) holding an import directory for "dfx32.exe" with the given names,
// and optionally an ordinal import and an export directory.
struct ImageBuilder {
  std::vector<std::string> names = {"__ReqData@4", "_IBlkSVC@0"};
  bool withOrdinal = false;
  bool withExports = false;
  bool withVersion = false;  // a resource directory at 0x1200 holding a version resource

  std::vector<uint8_t> bytes = std::vector<uint8_t>(0x600, 0);
  void put16(size_t at, uint16_t v) { std::memcpy(&bytes[at], &v, 2); }
  void put32(size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); }
  void putString(size_t at, const std::string& s) {
    std::memcpy(&bytes[at], s.c_str(), s.size() + 1);
  }

  std::vector<uint8_t> build() {
    bytes[0] = 'M';
    bytes[1] = 'Z';
    put32(0x3c, 0x40);
    put32(0x40, 0x00004550);  // "PE\0\0"
    put16(0x44, 0x14c);       // i386
    put16(0x46, 1);           // one section
    put16(0x54, 224);         // optional header size
    put16(0x56, 0x2102);      // DLL, 32-bit, executable
    const size_t opt = 0x58;
    put16(opt, 0x10b);
    put32(opt + 16, 0x1100);      // entry point
    put32(opt + 28, 0x10000000);  // image base
    put32(opt + 92, 16);          // data directories
    put32(opt + 96 + 8, 0x1000);  // import directory
    put32(opt + 96 + 12, 40);
    if (withExports) {
      put32(opt + 96, 0x1180);
      put32(opt + 96 + 4, 40);
    }
    const size_t sec = opt + 224;
    std::memcpy(&bytes[sec], ".idata", 6);
    put32(sec + 8, 0x400);    // virtual size
    put32(sec + 12, 0x1000);  // RVA
    put32(sec + 16, 0x400);   // raw size
    put32(sec + 20, 0x200);   // raw offset

    auto file = [](uint32_t rva) { return rva - 0x1000 + 0x200; };
    // Descriptor 0, then the null descriptor; lookup table at 0x1040,
    // DLL name at 0x1030, hint/name entries from 0x1080.
    put32(file(0x1000), 0x1040);
    put32(file(0x1000) + 12, 0x1030);
    put32(file(0x1000) + 16, 0x1040);
    putString(file(0x1030), "dfx32.exe");
    uint32_t entry = 0x1040, hintName = 0x1080;
    for (const auto& n : names) {
      put32(file(entry), hintName);
      putString(file(hintName) + 2, n);
      entry += 4;
      hintName += static_cast<uint32_t>(n.size()) + 4;
    }
    if (withOrdinal) {
      put32(file(entry), 0x80000007);
      entry += 4;
    }
    if (withExports) {
      put32(file(0x1180) + 24, 1);       // one name
      put32(file(0x1180) + 32, 0x11b0);  // name pointer table
      put32(file(0x11b0), 0x11c0);
      putString(file(0x11c0), "_SetPickA@4");
    }
    if (withVersion) {
      put32(opt + 96 + 16, 0x1200);  // resource directory
      // Type 16 (version) -> name 1 -> language 0x409 -> the data at 0x1260.
      put16(file(0x1200) + 14, 1);
      put32(file(0x1200) + 16, 16);
      put32(file(0x1200) + 20, 0x80000018);
      put16(file(0x1218) + 14, 1);
      put32(file(0x1218) + 16, 1);
      put32(file(0x1218) + 20, 0x80000030);
      put16(file(0x1230) + 14, 1);
      put32(file(0x1230) + 16, 0x409);
      put32(file(0x1230) + 20, 0x48);
      std::vector<uint8_t> info = versionInfo();
      put32(file(0x1248), 0x1260);
      put32(file(0x1248) + 4, static_cast<uint32_t>(info.size()));
      std::memcpy(&bytes[file(0x1260)], info.data(), info.size());
    }
    return bytes;
  }

  // A VS_VERSIONINFO node: length, value length, type, the key in UTF-16,
  // the value and the children, each on a 32-bit boundary.
  static std::vector<uint8_t> node(const std::string& key, std::vector<uint8_t> value,
                                   uint16_t valueLength, uint16_t type,
                                   const std::vector<std::vector<uint8_t>>& children = {}) {
    std::vector<uint8_t> out(6, 0);
    auto pad = [&] { out.resize((out.size() + 3) & ~size_t{3}, 0); };
    for (char c : key) out.insert(out.end(), {static_cast<uint8_t>(c), 0});
    out.insert(out.end(), {0, 0});
    pad();
    out.insert(out.end(), value.begin(), value.end());
    for (const auto& child : children) {
      pad();
      out.insert(out.end(), child.begin(), child.end());
    }
    uint16_t length = static_cast<uint16_t>(out.size());
    std::memcpy(&out[0], &length, 2);
    std::memcpy(&out[2], &valueLength, 2);
    std::memcpy(&out[4], &type, 2);
    return out;
  }
  static std::vector<uint8_t> text(const std::string& key, const std::string& value) {
    std::vector<uint8_t> utf16;
    for (char c : value) utf16.insert(utf16.end(), {static_cast<uint8_t>(c), 0});
    utf16.insert(utf16.end(), {0, 0});
    return node(key, utf16, static_cast<uint16_t>(value.size() + 1), 1);
  }
  static std::vector<uint8_t> versionInfo() {
    const uint32_t fixed[13] = {0xFEEF04BD, 0x10000, 0x00030001, 0x00020000, 0x00030001,
                                0x00020000, 0x3f,    0,          0x40004,    2,
                                0,          0,       0};
    std::vector<uint8_t> fixedBytes(sizeof fixed);
    std::memcpy(fixedBytes.data(), fixed, sizeof fixed);
    return node("VS_VERSION_INFO", fixedBytes, sizeof fixed, 0,
                {node("StringFileInfo", {}, 0, 1,
                      {node("040904B0", {}, 0, 1,
                            {text("FileVersion", "3.01"), text("ProductName", "Test")})}),
                 node("VarFileInfo", {}, 0, 1, {node("Translation", {9, 4, 0xb0, 4}, 4, 0)})});
  }
};

TEST(PeReader, ReadsHeadersAndImports) {
  ImageBuilder b;
  b.withOrdinal = true;
  std::string error;
  auto image = readPeImage(b.build(), &error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->machine, 0x14c);
  EXPECT_TRUE(image->isDll());
  EXPECT_EQ(image->entryRva, 0x1100u);
  EXPECT_EQ(image->exportDirRva, 0u);
  ASSERT_EQ(image->imports.size(), 1u);
  const auto* dfx = image->importsFrom("DFX32.EXE");
  ASSERT_NE(dfx, nullptr);
  EXPECT_EQ(dfx->names, (std::vector<std::string>{"__ReqData@4", "_IBlkSVC@0"}));
  EXPECT_EQ(dfx->ordinals, (std::vector<uint16_t>{7}));
  ASSERT_NE(image->sectionAt(0x1100), nullptr);
  EXPECT_EQ(image->sectionAt(0x1100)->name, ".idata");
}

TEST(PeReader, ReadsExportNames) {
  ImageBuilder b;
  b.withExports = true;
  auto image = readPeImage(b.build());
  ASSERT_TRUE(image);
  EXPECT_NE(image->exportDirRva, 0u);
  EXPECT_EQ(image->exportNames, (std::vector<std::string>{"_SetPickA@4"}));
}

TEST(PeReader, ReadsTheVersionResource) {
  ImageBuilder b;
  std::string error;
  auto plain = readPeImage(b.build(), &error);
  ASSERT_TRUE(plain) << error;
  EXPECT_FALSE(plain->version) << "no resource directory, no version";

  ImageBuilder v;
  v.withVersion = true;
  auto image = readPeImage(v.build(), &error);
  ASSERT_TRUE(image) << error;
  ASSERT_TRUE(image->version);
  EXPECT_EQ(image->version->fileVersionMS, 0x00030001u);
  EXPECT_EQ(image->version->fileVersionLS, 0x00020000u);
  EXPECT_EQ(image->version->fileOS, 0x40004u);
  EXPECT_EQ(image->version->fileType, 2u);
  EXPECT_EQ(image->version->stringTable, "040904B0");
  EXPECT_EQ(image->version->strings,
            (std::map<std::string, std::string>{{"FileVersion", "3.01"}, {"ProductName", "Test"}}));
}

TEST(PeReader, RefusesABrokenVersionResource) {
  struct Case {
    const char* what;
    size_t at;  // file offset of the word written
    uint32_t value;
    int width;
  };
  // File offsets: the data entry's size at 0x44c, the language entry's
  // target at 0x444, the version data from 0x460, its first string node
  // (after the fixed part, StringFileInfo's and the table's headers) at 0x4f8.
  const Case cases[] = {
      {"a data entry past the end of the file", 0x44c, 0x10000, 4},
      {"a subdirectory where the data entry belongs", 0x444, 0x80000000, 4},
      {"the top node longer than its data", 0x460, 0x2000, 2},
      {"a string node longer than its table", 0x4f8, 0x400, 2},
  };
  for (const auto& c : cases) {
    ImageBuilder b;
    b.withVersion = true;
    auto bytes = b.build();
    std::memcpy(&bytes[c.at], &c.value, c.width);
    std::string error;
    EXPECT_FALSE(readPeImage(bytes, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(PeReader, RefusesBrokenFiles) {
  struct Case {
    const char* what;
    void (*spoil)(std::vector<uint8_t>&);
  };
  const Case cases[] = {
      {"no MZ", [](std::vector<uint8_t>& f) { f[0] = 'X'; }},
      {"no PE signature", [](std::vector<uint8_t>& f) { f[0x40] = 'N'; }},
      {"a 64-bit optional header",
       [](std::vector<uint8_t>& f) {
         f[0x58] = 0x0b;
         f[0x59] = 0x02;
       }},
      {"cut inside the section table", [](std::vector<uint8_t>& f) { f.resize(0x150); }},
      {"cut inside the import section", [](std::vector<uint8_t>& f) { f.resize(0x210); }},
      {"an import directory outside every section",
       [](std::vector<uint8_t>& f) {
         uint32_t rva = 0x9000;
         std::memcpy(&f[0x58 + 104], &rva, 4);
       }},
      {"a name pointer outside the file",
       [](std::vector<uint8_t>& f) {
         uint32_t rva = 0x7fffffff;
         std::memcpy(&f[0x200 + 0x40], &rva, 4);
       }},
  };
  for (const auto& c : cases) {
    ImageBuilder b;
    auto bytes = b.build();
    c.spoil(bytes);
    std::string error;
    EXPECT_FALSE(readPeImage(bytes, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

}  // namespace
