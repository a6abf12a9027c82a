/* The limits of the scans that call the host per entity, in assembly: a C
 * compiler keeps a register saved and the stack aligned on the path that
 * makes no call, where these procedures make none of that and load, compare
 * and return (six instructions). On a match each makes the command's host
 * calls with the entity reloaded from its argument slot.
 *
 * stdcall (the callee pops its 16 bytes of arguments); the entity is the
 * second argument, at 8(%esp) on entry. Windows asks for a stack aligned
 * to 4 bytes only, as orvel.dll is built; so is the native build of the
 * plug-in that the benchmark loads in its place, and these limits beside
 * it (LIMITS_WINDOWS_STACK). Elsewhere a call keeps the stack 16-byte
 * aligned, as the i386 System V ABI asks (ALIGN_CALLS). */

#if defined(_WIN32)
#define EUNDRAW *__imp__EUndraw@4
#define EDRAW *__imp__EDraw@4
#define DLSELECT *__imp__DLSelect@4
#define DLCLONE *__imp__DLClone@4
#define DLERASE *__imp__DLErase@4
#define PROC(name) .globl name; .def name; .scl 2; .type 32; .endef; name:
#else
#define EUNDRAW EUndraw
#define EDRAW EDraw
#define DLSELECT DLSelect
#define DLCLONE DLClone
#define DLERASE DLErase
#define PROC(name) .globl name; .hidden name; .type name, @function; name:
#endif

#if defined(_WIN32) || defined(LIMITS_WINDOWS_STACK)
#define PAD 0
#define ALIGN_CALLS
#define UNALIGN
#define SAVE_CLONE pushl %eax
#define RESTORE_CLONE popl %eax
#else
#define PAD 8
#define ALIGN_CALLS subl $8, %esp
#define UNALIGN addl $8, %esp
/* in the alignment pad, so that the stack stays aligned for EUndraw */
#define SAVE_CLONE movl %eax, (%esp)
#define RESTORE_CLONE movl (%esp), %eax
#endif

/* struct LimitKeys limit_keys: key, value, real. */
#define KEY limit_keys
#define VALUE limit_keys+4
#define REAL limit_keys+8
#define ENTITY (8 + PAD)(%esp)

#define OFF_TYPE 4
#define OFF_COLOR 7
#define OFF_LAYER 12
#define OFF_LINE_STYLE 14
#define OFF_FILL_STYLE 18
#define OFF_LINE_WIDTH 20
#define OFF_FONT 28
#define OFF_STRETCH 42

  .text

/* ---- An attribute change with redraw: compare, and on a match EUndraw,
 * the store, EDraw. ---- */

/* FS2FS, FSN2FSN: fill style to fill style. */
  .p2align 4
PROC(limit_fill_style)
  movl 8(%esp), %eax
  movswl OFF_FILL_STYLE(%eax), %edx
  cmpl KEY, %edx
  je 1f
  xorl %eax, %eax
  ret $16
1:
  ALIGN_CALLS
  pushl %eax
  call EUNDRAW
  movl ENTITY, %eax
  movl VALUE, %edx
  movw %dx, OFF_FILL_STYLE(%eax)
  pushl %eax
  call EDRAW
  UNALIGN
  xorl %eax, %eax
  ret $16

/* C2LW: colour to line width. */
  .p2align 4
PROC(limit_c2lw)
  movl 8(%esp), %eax
  movzbl OFF_COLOR(%eax), %edx
  cmpl KEY, %edx
  je 1f
  xorl %eax, %eax
  ret $16
1:
  ALIGN_CALLS
  pushl %eax
  call EUNDRAW
  movl ENTITY, %eax
  movl REAL, %edx
  movl %edx, OFF_LINE_WIDTH(%eax)
  pushl %eax
  call EDRAW
  UNALIGN
  xorl %eax, %eax
  ret $16

/* C2LS: colour to line style. */
  .p2align 4
PROC(limit_c2ls)
  movl 8(%esp), %eax
  movzbl OFF_COLOR(%eax), %edx
  cmpl KEY, %edx
  je 1f
  xorl %eax, %eax
  ret $16
1:
  ALIGN_CALLS
  pushl %eax
  call EUNDRAW
  movl ENTITY, %eax
  movl VALUE, %edx
  movw %dx, OFF_LINE_STYLE(%eax)
  pushl %eax
  call EDRAW
  UNALIGN
  xorl %eax, %eax
  ret $16

/* LS2LW: line style to line width. */
  .p2align 4
PROC(limit_ls2lw)
  movl 8(%esp), %eax
  movswl OFF_LINE_STYLE(%eax), %edx
  cmpl KEY, %edx
  je 1f
  xorl %eax, %eax
  ret $16
1:
  ALIGN_CALLS
  pushl %eax
  call EUNDRAW
  movl ENTITY, %eax
  movl REAL, %edx
  movl %edx, OFF_LINE_WIDTH(%eax)
  pushl %eax
  call EDRAW
  UNALIGN
  xorl %eax, %eax
  ret $16

/* L2LW: layer to line width. */
  .p2align 4
PROC(limit_l2lw)
  movl 8(%esp), %eax
  movswl OFF_LAYER(%eax), %edx
  cmpl KEY, %edx
  je 1f
  xorl %eax, %eax
  ret $16
1:
  ALIGN_CALLS
  pushl %eax
  call EUNDRAW
  movl ENTITY, %eax
  movl REAL, %edx
  movl %edx, OFF_LINE_WIDTH(%eax)
  pushl %eax
  call EDRAW
  UNALIGN
  xorl %eax, %eax
  ret $16

/* ---- FONTARIAL: every text selected, cloned, its clone undrawn, set to
 * font 0 and drawn. ---- */
  .p2align 4
PROC(limit_fontarial)
  movl 8(%esp), %eax
  cmpb $5, OFF_TYPE(%eax)
  je 1f
  xorl %eax, %eax
  ret $16
1:
  ALIGN_CALLS
  pushl %eax
  call DLSELECT
  pushl ENTITY
  call DLCLONE
  testl %eax, %eax
  je 2f
  SAVE_CLONE
  pushl %eax
  call EUNDRAW
  RESTORE_CLONE
  movw $0, OFF_FONT(%eax)
  pushl %eax
  call EDRAW
2:
  UNALIGN
  xorl %eax, %eax
  ret $16

/* ---- STRFACT: a selected text whose stretch differs (as a number: NaN
 * equals nothing, -0 equals 0) is undrawn, cloned, its clone set and
 * drawn; with no clone the record is drawn again as it stands. ---- */
  .p2align 4
PROC(limit_strfact)
  movl 8(%esp), %eax
  cmpb $5, OFF_TYPE(%eax)
  je 1f
0:
  xorl %eax, %eax
  ret $16
1:
  flds REAL
  flds OFF_STRETCH(%eax)
  fucomip %st(1), %st
  fstp %st(0)
  jp 2f
  je 0b
2:
  ALIGN_CALLS
  pushl %eax
  call EUNDRAW
  pushl ENTITY
  call DLCLONE
  testl %eax, %eax
  je 3f
  movl REAL, %edx
  movl %edx, OFF_STRETCH(%eax)
  pushl %eax
  call EDRAW
  UNALIGN
  xorl %eax, %eax
  ret $16
3:
  pushl ENTITY
  call EDRAW
  UNALIGN
  xorl %eax, %eax
  ret $16

/* ---- DELNOTES: every note erased. ---- */
  .p2align 4
PROC(limit_delnotes)
  movl 8(%esp), %eax
  cmpb $0x81, OFF_TYPE(%eax)
  je 1f
  xorl %eax, %eax
  ret $16
1:
  ALIGN_CALLS
  pushl %eax
  call DLERASE
  UNALIGN
  xorl %eax, %eax
  ret $16

#if !defined(_WIN32)
  .section .note.GNU-stack, "", @progbits
#endif
