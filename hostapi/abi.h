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

// A scan procedure: called by the host once for every entity it visits, so
// its entry is put on a 16-byte boundary, where an instruction fetch starts.
// The plug-in is optimised for size, and there the compiler aligns no
// function of its own (-falign-functions is ignored); an alignment asked
// for one function is always kept.
#define XPSCAN __attribute__((aligned(16)))

// `arg`, an argument that the host passed on the stack (a scan procedure's
// entity), is in its argument slot at this point and is read from there
// afterwards: the empty statement tells the compiler that it reads and
// writes the argument in memory. After a host call, that is one load where
// the compiler would otherwise keep the argument across the call in a
// register that it must save on entry and restore before returning (two
// instructions); before one, a value stored into the slot is kept there
// across the call. It emits no instruction of its own.
#define XPINSLOT(arg) __asm__("" : "+m"(arg))

static_assert(sizeof(void*) == 4, "the host is a 32-bit program: build with -m32 or for i686");
static_assert(sizeof(float) == 4 && sizeof(int32_t) == 4, "host values are 32 bits wide");
