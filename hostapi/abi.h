// Calling conventions and packing shared with the host.
//
// The host is a 32-bit Windows program. Its exported operations use the
// stdcall convention (callee pops its arguments; the @N of each export name
// is the byte count), and it calls the plug-in's handlers, steps and scan
// procedures the same way. Every record that crosses the boundary is
// byte-packed and little-endian with 32-bit addresses.
#pragma once

#include <stdint.h>

#if defined(_WIN32)
#define XPCALL __stdcall
#define XPCDECL __cdecl
#else
#define XPCALL __attribute__((stdcall))
#define XPCDECL __attribute__((cdecl))
#endif

// The plug-in's Windows build declares what it imports (the host operations
// and the system calls) as imported from a DLL: each call then goes through
// the import table at once (call *__imp_X) instead of to a jump stub that
// the linker adds for a plain declaration. The stand-in host, which defines
// these operations, and every non-Windows build declare them plainly.
#if defined(_WIN32) && defined(ORVEL_PLUGIN_IMPORTS)
#define XPIMPORT __declspec(dllimport)
#else
#define XPIMPORT
#endif

#define XPPACKED __attribute__((packed))

// The path of a scan procedure that calls the host, kept out of line: the
// procedure itself is then the compare alone for every entity that does not
// match (it saves no register and sets up no stack frame), and it hands the
// entity over in %eax, where it already holds it, rather than pushing it.
#define XPMATCHPATH __attribute__((noinline, regparm(1)))

static_assert(sizeof(void*) == 4, "the host is a 32-bit program: build with -m32 or for i686");
static_assert(sizeof(float) == 4 && sizeof(int32_t) == 4, "host values are 32 bits wide");
