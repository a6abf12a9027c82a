// Between module_fault.cpp and each platform's catcher.
#pragma once

#include <cstdint>

namespace standin::cli {

// Whether the address lies in the module's image (noteModuleImage).
bool inModule(uintptr_t address);

// The first word on the stack, from the stack pointer up to the stack's
// end (0: unknown), that is a return address into the module: the frame
// that made the fatal call. False when there is none.
bool callerInModule(uintptr_t stackPointer, uintptr_t stackEnd, uintptr_t* caller);

}  // namespace standin::cli
