// How the host and an XP module call each other: a 32-bit Windows program,
// stdcall both ways (the callee pops its arguments; the @N of an export name
// is their byte count), except where an operation says otherwise. Every
// record that crosses the boundary is byte-packed, little-endian, with
// 32-bit addresses.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define DFX_STDCALL __stdcall
#define DFX_CDECL __cdecl
#else
#define DFX_STDCALL __attribute__((stdcall))
#define DFX_CDECL __attribute__((cdecl))
#endif

#define DFX_PACKED __attribute__((packed))

static_assert(sizeof(void*) == 4, "the host is a 32-bit program: build with -m32 or for i686");
static_assert(sizeof(float) == 4, "real values cross as 32-bit floats");

namespace standin::xp {

// The procedures of a module that the host calls.
using CmdProc = int32_t(DFX_STDCALL*)();
using StepProc = int32_t(DFX_STDCALL*)(int32_t cancel, int32_t hostValue1, int32_t hostValue2);
using ScanProc = int32_t(DFX_STDCALL*)(int32_t hostValue, void* entity, int32_t p1, int32_t p2);

}  // namespace standin::xp
