// A reader of the headers of a 32-bit PE file (a DLL or an executable):
// just what the binary checks need to know about a built module, read from
// the file's bytes so that the checks run the same on Linux and under Wine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pecheck {

// The functions one import descriptor names, in table order.
struct ImportedDll {
  std::string dll;
  std::vector<std::string> names;  // imported by name
  std::vector<uint16_t> ordinals;  // imported by ordinal only
  uint32_t thunkRva = 0;           // its import address table: one slot per function
};

struct Section {
  std::string name;
  uint32_t rva = 0;
  uint32_t virtualSize = 0;
  uint32_t characteristics = 0;
  std::vector<uint8_t> code;  // the bytes in the file, for an executable section
};

struct PeImage {
  uint16_t machine = 0;          // 0x14c: i386
  uint16_t characteristics = 0;  // file header flags; 0x2000: DLL
  uint16_t optionalMagic = 0;    // 0x10b: PE32
  uint32_t entryRva = 0;         // AddressOfEntryPoint
  uint32_t imageBase = 0;
  uint32_t exportDirRva = 0, exportDirSize = 0;  // data directory 0
  uint32_t relocDirRva = 0, relocDirSize = 0;    // data directory 5
  uint32_t tlsDirRva = 0;                        // data directory 9
  std::vector<Section> sections;
  std::vector<ImportedDll> imports;
  std::vector<std::string> exportNames;  // when there is an export directory

  bool isDll() const { return (characteristics & 0x2000) != 0; }
  const ImportedDll* importsFrom(const std::string& dll) const;  // name compared without case
  const Section* sectionAt(uint32_t rva) const;
  // Import stubs: `jmp *slot` instructions on an import address table slot
  // that some `call` in the code reaches (a call made through a stub rather
  // than through the table itself). Their addresses, in code order.
  std::vector<uint32_t> importStubs() const;
};

// Reads the image; nullopt and a reason when the bytes are no sound PE32 file.
std::optional<PeImage> readPeImage(const std::vector<uint8_t>& bytes, std::string* error = nullptr);
std::optional<PeImage> readPeFile(const std::string& path, std::string* error = nullptr);

}  // namespace pecheck
