#include "standin/operations/stdcall_call.h"

namespace standin {

namespace {

// cdecl (proc, args, count, popped): pushes args[count-1] .. args[0], calls
// proc with the stack 16-byte aligned at the call, stores in *popped the
// bytes the callee took off the stack, and returns the callee's result.
// The stack pointer before the arguments is kept in %ebx, which both
// conventions preserve; %ebp restores the rest.
[[gnu::naked, gnu::noinline]] int32_t callMeasured(const void*, const uint32_t*, uint32_t,
                                                   uint32_t*) {
  asm volatile(
      "pushl %ebp\n\t"
      "movl %esp, %ebp\n\t"
      "pushl %ebx\n\t"
      "pushl %esi\n\t"
      "pushl %edi\n\t"
      "movl 16(%ebp), %ecx\n\t"  // count
      "movl 12(%ebp), %esi\n\t"  // args
      "leal 0(,%ecx,4), %eax\n\t"
      "movl %esp, %edx\n\t"
      "subl %eax, %edx\n\t"
      "andl $-16, %edx\n\t"
      "addl %eax, %edx\n\t"
      "movl %edx, %esp\n\t"
      "movl %esp, %ebx\n\t"
      "1:\n\t"
      "testl %ecx, %ecx\n\t"
      "jz 2f\n\t"
      "decl %ecx\n\t"
      "pushl (%esi,%ecx,4)\n\t"
      "jmp 1b\n\t"
      "2:\n\t"
      "movl 16(%ebp), %edi\n\t"
      "call *8(%ebp)\n\t"
      "movl %esp, %ecx\n\t"
      "subl %ebx, %ecx\n\t"  // 0 when the callee took every argument, -4*count when none
      "shll $2, %edi\n\t"
      "addl %edi, %ecx\n\t"
      "movl 20(%ebp), %edx\n\t"
      "movl %ecx, (%edx)\n\t"
      "leal -12(%ebp), %esp\n\t"
      "popl %edi\n\t"
      "popl %esi\n\t"
      "popl %ebx\n\t"
      "popl %ebp\n\t"
      "ret\n\t");
}

}  // namespace

StdcallOutcome callStdcall(const void* proc, const uint32_t* args, uint32_t count) {
  StdcallOutcome out{0, 0};
  out.result = callMeasured(proc, args, count, &out.bytesPopped);
  return out;
}

}  // namespace standin
