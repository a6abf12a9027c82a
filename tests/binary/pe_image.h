// A reader of the headers of a 32-bit PE file (a DLL or an executable):
// just what the binary checks need to know about a built module, read from
// the file's bytes so that the checks run the same on Linux and under Wine.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pecheck {

// The functions one import descriptor names, in table order.
struct ImportedDll {
  std::string dll;
  std::vector<std::string> names;  // imported by name
  std::vector<uint16_t> ordinals;  // imported by ordinal only
};

struct Section {
  std::string name;
  uint32_t rva = 0;
  uint32_t virtualSize = 0;
  uint32_t characteristics = 0;
};

// The version resource (VS_VERSIONINFO): its fixed part and the strings of
// its first string table.
struct VersionInfo {
  uint32_t fileVersionMS = 0, fileVersionLS = 0;  // 2.7.0.0: 0x00020007, 0
  uint32_t productVersionMS = 0, productVersionLS = 0;
  uint32_t fileOS = 0, fileType = 0;  // fileType 2: a DLL
  std::string stringTable;            // its key: language and code page, "040904B0"
  std::map<std::string, std::string> strings;
};

struct PeImage {
  uint16_t machine = 0;          // 0x14c: i386
  uint16_t characteristics = 0;  // file header flags; 0x2000: DLL
  uint16_t optionalMagic = 0;    // 0x10b: PE32
  uint32_t timeDateStamp = 0;    // file header; 0 when the linker wrote none
  uint32_t entryRva = 0;         // AddressOfEntryPoint
  uint32_t imageBase = 0;
  uint16_t majorImageVersion = 0, minorImageVersion = 0;
  uint32_t sizeOfImage = 0;  // the address space the loaded image takes
  uint32_t checkSum = 0;
  uint16_t subsystem = 0;                        // 2: Windows GUI, 3: console
  uint32_t exportDirRva = 0, exportDirSize = 0;  // data directory 0
  uint32_t relocDirRva = 0, relocDirSize = 0;    // data directory 5
  uint32_t resourceDirRva = 0;                   // data directory 2
  uint32_t tlsDirRva = 0;                        // data directory 9
  std::vector<Section> sections;
  std::vector<ImportedDll> imports;
  std::vector<std::string> exportNames;  // when there is an export directory
  std::optional<VersionInfo> version;    // when the resources hold one

  bool isDll() const { return (characteristics & 0x2000) != 0; }
  const ImportedDll* importsFrom(const std::string& dll) const;  // name compared without case
  const Section* sectionAt(uint32_t rva) const;
};

// Reads the image; nullopt and a reason when the bytes are no sound PE32 file.
std::optional<PeImage> readPeImage(const std::vector<uint8_t>& bytes, std::string* error = nullptr);
std::optional<PeImage> readPeFile(const std::string& path, std::string* error = nullptr);

}  // namespace pecheck
