#include <windows.h>

#include <cstdint>
#include <cstring>

#include "standin/validator/module_file.h"
#include "standin/validator/module_imports.h"

namespace standin::cli {

namespace {

// The file offset of an address relative to the image base, through the
// section that holds it.
bool fileOffset(const std::string& file, uint64_t sections, uint16_t count, uint32_t rva,
                uint64_t* out) {
  for (uint16_t i = 0; i < count; ++i) {
    IMAGE_SECTION_HEADER s;
    if (!readAt(file, sections + uint64_t{i} * sizeof s, &s)) return false;
    uint32_t size = s.Misc.VirtualSize > s.SizeOfRawData ? s.Misc.VirtualSize : s.SizeOfRawData;
    if (rva >= s.VirtualAddress && rva - s.VirtualAddress < size) {
      *out = uint64_t{s.PointerToRawData} + (rva - s.VirtualAddress);
      return true;
    }
  }
  return false;
}

std::string textAt(const std::string& file, uint64_t at) {
  if (at >= file.size()) return {};
  return std::string(file.c_str() + at, strnlen(file.c_str() + at, file.size() - at));
}

}  // namespace

// The module's imports from the host program (dfx32.exe) that this program
// does not export.
std::string missingHostImports(const std::string& modulePath) {
  std::string path = modulePath;
  std::string file;
  if (!readModuleFile(path, &file)) return {};
  IMAGE_DOS_HEADER dos;
  IMAGE_NT_HEADERS32 nt;
  if (!readAt(file, 0, &dos) || dos.e_magic != IMAGE_DOS_SIGNATURE ||
      !readAt(file, static_cast<uint64_t>(dos.e_lfanew), &nt) || nt.Signature != IMAGE_NT_SIGNATURE)
    return {};
  uint64_t sections = static_cast<uint64_t>(dos.e_lfanew) +
                      offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                      nt.FileHeader.SizeOfOptionalHeader;
  uint16_t count = nt.FileHeader.NumberOfSections;
  const IMAGE_DATA_DIRECTORY& dir = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  uint64_t at;
  if (dir.VirtualAddress == 0 || !fileOffset(file, sections, count, dir.VirtualAddress, &at))
    return {};
  HMODULE self = GetModuleHandleA(nullptr);
  std::string missing;
  for (int d = 0; d < 256; ++d, at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    IMAGE_IMPORT_DESCRIPTOR desc;
    if (!readAt(file, at, &desc) || desc.Name == 0) break;
    uint64_t nameAt;
    if (!fileOffset(file, sections, count, desc.Name, &nameAt) ||
        lstrcmpiA(textAt(file, nameAt).c_str(), "dfx32.exe") != 0)
      continue;
    uint32_t thunks = desc.OriginalFirstThunk != 0 ? desc.OriginalFirstThunk : desc.FirstThunk;
    uint64_t thunkAt;
    if (!fileOffset(file, sections, count, thunks, &thunkAt)) continue;
    for (int k = 0; k < 4096; ++k, thunkAt += 4) {
      uint32_t thunk;
      if (!readAt(file, thunkAt, &thunk) || thunk == 0) break;
      if (thunk & 0x80000000u) continue;  // by ordinal: the host exports none
      uint64_t byName;
      if (!fileOffset(file, sections, count, thunk + 2, &byName)) continue;
      std::string name = textAt(file, byName);
      if (GetProcAddress(self, name.c_str()) == nullptr)
        missing += (missing.empty() ? "" : ", ") + name;
    }
  }
  return missing;
}

}  // namespace standin::cli
