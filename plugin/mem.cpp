// The block moves the compiler may emit calls to. The Windows DLL links no C
// run-time, so a struct copy, a zeroed record or a memcpy in the field
// accessors that the compiler does not inline lands here.
//
// Built with loop-pattern recognition off (see CMakeLists.txt): otherwise
// the compiler would turn these very loops back into calls of themselves.

#include <stddef.h>
#include <stdint.h>

extern "C" {

void* memcpy(void* dest, const void* src, size_t n) {
  unsigned char* d = static_cast<unsigned char*>(dest);
  const unsigned char* s = static_cast<const unsigned char*>(src);
  while (n--) *d++ = *s++;
  return dest;
}

void* memmove(void* dest, const void* src, size_t n) {
  unsigned char* d = static_cast<unsigned char*>(dest);
  const unsigned char* s = static_cast<const unsigned char*>(src);
  if (reinterpret_cast<uintptr_t>(d) < reinterpret_cast<uintptr_t>(s)) {
    while (n--) *d++ = *s++;
  } else {
    d += n;
    s += n;
    while (n--) *--d = *--s;
  }
  return dest;
}

void* memset(void* dest, int value, size_t n) {
  unsigned char* d = static_cast<unsigned char*>(dest);
  while (n--) *d++ = static_cast<unsigned char>(value);
  return dest;
}

}  // extern "C"
