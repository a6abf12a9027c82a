// An image (DLL or program) as the system has mapped it: its module handle
// is the base at which it lies, and its PE headers there say what the loader
// made of it. Windows only.
#pragma once

#include <windows.h>

#include <cstdint>

namespace standin {

inline const IMAGE_NT_HEADERS32* mappedImageHeaders(const void* base) {
  const auto* at = static_cast<const unsigned char*>(base);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(at);
  return reinterpret_cast<const IMAGE_NT_HEADERS32*>(at + dos->e_lfanew);
}

// One past the image's last byte: it is mapped whole, SizeOfImage long.
inline uintptr_t mappedImageEnd(const void* base) {
  return reinterpret_cast<uintptr_t>(base) + mappedImageHeaders(base)->OptionalHeader.SizeOfImage;
}

}  // namespace standin
