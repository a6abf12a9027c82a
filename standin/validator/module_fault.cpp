// What both platforms' fault catchers share: the text put together in
// place, and the module's image, searched for the frame that called out of
// it.
#include "standin/validator/module_fault.h"

#include "standin/model/hex_digits.h"
#include "standin/validator/module_fault_platform.h"

namespace standin::cli {

void FaultText::add(const char* s) {
  while (*s != 0 && n < sizeof text) text[n++] = *s++;
}

void FaultText::hex(uint32_t v) {
  add("0x");
  for (int i = 7; i >= 0; --i)
    if (n < sizeof text) text[n++] = standin::kHexLower[(v >> (4 * i)) & 0xf];
}

void FaultText::decimal(unsigned v) {
  char digits[12];
  size_t k = 0;
  do digits[k++] = static_cast<char>('0' + v % 10);
  while ((v /= 10) != 0);
  while (k > 0 && n < sizeof text) text[n++] = digits[--k];
}

namespace {

// A few ranges at most (natively the image's segments): copied in, so that
// the handler reads no container.
constexpr size_t kMostRanges = 16;
standin::ImageRange moduleRanges[kMostRanges];
size_t moduleRangeCount = 0;

const standin::ImageRange* rangeHolding(uintptr_t address) {
  for (size_t i = 0; i < moduleRangeCount; ++i)
    if (address >= moduleRanges[i].begin && address < moduleRanges[i].end) return &moduleRanges[i];
  return nullptr;
}

// Whether `word` is where a call in the module returns to: the bytes
// before it are a call (E8 rel32, or FF /2 with a one-, two- or
// five-byte operand).
bool returnAddressInModule(uintptr_t word) {
  const standin::ImageRange* r = rangeHolding(word);
  if (r == nullptr || word - r->begin < 6) return false;
  const auto* code = reinterpret_cast<const unsigned char*>(word);
  auto indirectCall = [](const unsigned char* op) { return op[0] == 0xFF && (op[1] & 0x38) == 0x10; };
  return code[-5] == 0xE8 || indirectCall(code - 2) || indirectCall(code - 3) ||
         indirectCall(code - 6);
}

}  // namespace

void noteModuleImage(const std::vector<standin::ImageRange>& ranges) {
  moduleRangeCount = 0;
  for (const standin::ImageRange& r : ranges)
    if (moduleRangeCount < kMostRanges) moduleRanges[moduleRangeCount++] = r;
}

bool inModule(uintptr_t address) { return rangeHolding(address) != nullptr; }

bool callerInModule(uintptr_t stackPointer, uintptr_t stackEnd, uintptr_t* caller) {
  // The words above the fault's stack pointer, up to the stack's end (or
  // far enough for the frames of a C library's call).
  constexpr uintptr_t kSearched = 256 * 1024;
  if (stackEnd == 0 || stackPointer >= stackEnd) return false;
  uintptr_t end = stackEnd - stackPointer < kSearched ? stackEnd : stackPointer + kSearched;
  for (uintptr_t at = stackPointer & ~uintptr_t{3}; at + sizeof(uintptr_t) <= end;
       at += sizeof(uintptr_t)) {
    uintptr_t word = *reinterpret_cast<const uintptr_t*>(at);
    if (returnAddressInModule(word)) {
      *caller = word;
      return true;
    }
  }
  return false;
}

}  // namespace standin::cli
