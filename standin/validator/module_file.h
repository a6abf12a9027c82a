// A module's file read whole, for the import checks that run before it is
// loaded. Modules are small; anything past the limit is no module to check.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace standin::cli {

inline bool readModuleFile(const std::string& path, std::string* bytes) {
  constexpr std::streamoff kLimit = 64 << 20;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  std::streamoff size = in.tellg();
  if (size < 0 || size > kLimit) return false;
  bytes->resize(static_cast<size_t>(size));
  in.seekg(0);
  return static_cast<bool>(in.read(bytes->data(), static_cast<std::streamsize>(size)));
}

// A record of the file at an offset; false where the file is too short.
template <typename T>
bool readAt(const std::string& file, uint64_t at, T* out) {
  if (at > file.size() || file.size() - at < sizeof(T)) return false;
  std::memcpy(out, file.data() + at, sizeof(T));
  return true;
}

}  // namespace standin::cli
