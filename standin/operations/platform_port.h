// The seam between the host's operations and the platform they run on:
// what operations need of the system, declared here and implemented by
// standin/platform (posix.cpp natively, win32.cpp under Windows), so that
// nothing in operations reaches up into a platform's files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "standin/interface/calls.h"
#include "standin/interface/system.h"

namespace standin {

// The module handle the host writes into the registration block's
// hostModule (at XPRegCmd, and again whenever HostOptions::hasSetPickA
// changes while the plug-in is registered): the module in which the plug-in
// looks up the optional SetPickA. The host's own module when it has
// SetPickA; otherwise a module that lacks it.
void* hostModuleHandle(bool hasSetPickA);

// The loaded image (shared object or DLL) that holds an address, as the
// range it is mapped at: every address in it is that image's and no other
// image's, so that one look-up tells of any number of addresses whether
// they lie in the same image. Empty for an address in no image (the stack,
// the heap). A module's requests lie in its own image.
struct ImageSpan {
  uintptr_t begin = 0;
  uintptr_t end = 0;  // one past the last byte
  bool empty() const { return begin == end; }
  bool holds(const void* address) const {
    const auto a = reinterpret_cast<uintptr_t>(address);
    return a >= begin && a < end;
  }
};
ImageSpan moduleImageAt(const void* address);

// Pages of memory of their own, readable and writable, page-aligned
// (std::bad_alloc when there are none); given back whole; made unreadable;
// made readable and writable again (their bytes left undefined). Whether
// the last three take any range of whole pages: a part of one mapPages
// call's, or the pages of several that lie side by side.
uint8_t* mapPages(size_t bytes);
void unmapPages(uint8_t* pages, size_t bytes);
void lockPages(uint8_t* pages, size_t bytes);
void unlockPages(uint8_t* pages, size_t bytes);
extern const bool kPagesPiecewise;

// Pages for entity records (RecordStore's ChunkSource, record_pages.cpp):
// a chunk retired is made unreadable and kept so (the last kRetiredChunks
// of them, kRetiredBytes in all; an older one is given back), so that a
// record address kept past a move faults where it is used. The chunk that
// would be given back is taken again instead when it has the size asked
// for (with the next oldest ones beside it, made readable in one call, for
// the moves that follow): the same chunks stay unreadable, without a
// mapping made and undone at every move.
uint8_t* takeRecordPages(size_t bytes);
void giveRecordPages(uint8_t* pages, size_t bytes);
void retireRecordPages(uint8_t* pages, size_t bytes);
// Whether an address lies in a retired chunk; safe in a fault handler.
bool inRetiredRecordPages(const void* address);
constexpr size_t kRetiredChunks = 512;
constexpr size_t kRetiredBytes = size_t{64} << 20;

// Record pages watched for writes: made read-only, a write to one faults,
// and the fault handler hands the address to takeRecordWrite, which notes
// the page written and makes it writable again, so that the write goes
// through. Where the platform cannot (canWatchRecordWrites() false), no
// page is watched and the host checks every record after every run.
bool canWatchRecordWrites();
void readOnlyPages(uint8_t* pages, size_t bytes);
void writablePages(uint8_t* pages, size_t bytes);
// The platform's handler of write faults, installed once; a fault it does
// not take goes on to the handler there was before it.
void catchRecordWrites();

// The watched chunks (record_pages.cpp): each with a byte per page that the
// handler sets when the page is written. A chunk is watched until
// unwatched; false when no more can be (the chunk is then not watched).
bool watchRecordPages(uint8_t* pages, size_t bytes, uint8_t* dirty);
void unwatchRecordPages(uint8_t* pages);
// Taken by the fault handler: true for a write to a watched page, now
// noted and writable. Past `budget` writes since the last reset, every
// watched page is made writable at once (faults cost more than checking
// every record then) and recordWritesOverflowed() turns true.
bool takeRecordWrite(const void* address);
void resetRecordWrites(size_t budget);
bool recordWritesOverflowed();
constexpr size_t kWatchedChunks = 4096;

// Whether an address lies on the calling thread's stack (a module's local
// data, gone once its procedure returns).
bool onThreadStack(const void* address);

// The system calls a module makes, as the stand-in answers them: traced in
// the current host, then carried out. Natively these are the definitions
// the module links to (platform/posix.cpp); under Windows the loader points
// the module's imports at them (host/loader_win32.cpp). The answer
// itself is an operation of the host (operations/clock_ops.cpp).
void DFX_STDCALL hostSystemTime(xp::SystemTime* now);

#if defined(_WIN32)
// The module's imports that the Windows loader points at the stand-in's
// traced versions.
struct SystemCallImport {
  const char* dll;
  const char* name;
  void* replacement;
};
const std::vector<SystemCallImport>& systemCallImports();
#endif

}  // namespace standin
