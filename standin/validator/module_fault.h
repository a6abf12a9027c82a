// A fault of the loaded module, named and placed as its writer can act on
// it: what it was ("access violation", "stack overflow", "divide by zero",
// "illegal instruction", "abort", with the signal or exception code), the
// code's place as an offset in the image that holds it, the address read
// or written, and, where the fault lies outside the module (abort(), a C
// library call given a bad pointer), the module's frame that made the
// fatal call. Made where nothing may be allocated: the text is put
// together in place and handed to the catcher's own writer.
//
// Natively the fatal signals are caught on an alternate stack of each
// thread that runs the module; under Windows the unhandled exceptions (and
// the C run-time's abort) with a stack reserve kept for the filter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "standin/host/loader.h"

namespace standin::cli {

// Text put together without allocating.
// What a fault at an address where entity records lay before they moved
// adds to its text (Host::formerRecordPlace).
inline constexpr const char kFormerRecordHint[] =
    ", where an entity record lay before the records moved: a record address was kept past its "
    "scan call (or its pick's next step)";

struct FaultText {
  char text[600];
  size_t n = 0;
  void add(const char* s);
  void hex(uint32_t v);  // 0x%08x
  void decimal(unsigned v);
};

// Gets the fault's text ("access violation (SIGSEGV, signal 11), code at
// m.so+0x000004a1, writing 0x00000000"); when it returns, the process ends
// by the fault (natively the signal again, under Windows the exception's
// code). A writer that ends the process itself chooses its own exit code.
using FaultWriter = void (*)(const FaultText& fault);

// Catches the faults of this process from now on, for every thread.
void catchModuleFaults(FaultWriter writer);

// Natively the main thread needs a stack of its own for the handler (a
// stack overflow still reports; runOnStack's threads get theirs): called
// on it by catchModuleFaults. Under Windows it keeps a reserve of the
// thread's stack for the filter.
void prepareFaultStack();

// Runs `work` on a thread of its own with a stack of `bytes` (prepared for
// faults), and waits for it: the host's thread for runs whose steps the
// host calls from inside ReqData, each call deeper on the stack. False,
// with nothing run, when no such thread can be made.
bool runOnStack(size_t bytes, const std::function<void()>& work);

// Where the module lies, for the place of a fault outside it (the frame
// that called out of the module); an empty list forgets it.
void noteModuleImage(const std::vector<standin::ImageRange>& ranges);

}  // namespace standin::cli
