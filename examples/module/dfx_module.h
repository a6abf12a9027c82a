/* What a module of this host needs, in C: the calling convention, the
 * records the host and a module hand each other, and the host operations
 * this example calls. A starting point for a module of your own: copy the
 * folder, keep this header, rewrite fswidth.c (docs/modules.md explains every
 * part). */
#ifndef DFX_MODULE_H
#define DFX_MODULE_H

#include <stdint.h>

/* The host is a 32-bit program; every call between it and a module is
 * stdcall (the callee pops its arguments). */
#define DFX_CALL __attribute__((stdcall))
#if defined(_WIN32)
/* Under Windows the operations are imported from dfx32.exe (the import
 * library is made from dfx32_imports.def), and the image's own entry point
 * is the module's entry. */
#define DFX_IMPORT __declspec(dllimport)
#define DFX_ENTRY
#else
/* Natively the host program defines the operations under their plain names
 * and finds the entry point by the exported name OrvelEntry. */
#define DFX_IMPORT
#define DFX_ENTRY __attribute__((visibility("default")))
#endif
#define DFX_PACKED __attribute__((packed))

_Static_assert(sizeof(void*) == 4, "build the module for 32-bit x86 (-m32, or i686)");

typedef int32_t(DFX_CALL* DfxCmdProc)(void);
typedef int32_t(DFX_CALL* DfxStepProc)(int32_t cancel, int32_t unused1, int32_t unused2);
typedef int32_t(DFX_CALL* DfxScanProc)(int32_t unused, void* entity, int32_t p1, int32_t p2);

/* The registration block: 84 bytes, handed to XPRegCmd at attach and to
 * XPUnregCmd at detach. */
typedef struct DFX_PACKED {
  uint32_t word0;            /* 0 */
  const char* cmdNames;      /* "NAME1\0NAME2\0\0" */
  const DfxCmdProc* cmdProcs; /* about entry, one handler per name, then 0 */
  uint32_t word3to5[3];      /* 0 */
  uint32_t word6;            /* 0xF000 */
  void* selfModule;          /* the module's instance, written before XPRegCmd */
  uint32_t word8;            /* 500 */
  uint32_t word9to10[2];     /* 0 */
  uint32_t word11;           /* 500 */
  uint32_t word12to13[2];    /* 0 */
  void* hostModule;          /* written by the host */
  uint32_t word15to20[6];    /* 0 */
} DfxRegBlock;
_Static_assert(sizeof(DfxRegBlock) == 84, "the registration block is 84 bytes");
_Static_assert(__builtin_offsetof(DfxRegBlock, selfModule) == 28, "selfModule at 28");
_Static_assert(__builtin_offsetof(DfxRegBlock, hostModule) == 56, "hostModule at 56");

/* A prompt: the address of its text (followed by one value description for
 * each "!01" in it, which this example does not use). */
typedef struct DFX_PACKED {
  const char* text;
} DfxPromptList;

/* An input request: 49 bytes, fixed module data, never built at run time. */
typedef struct DFX_PACKED {
  int32_t size;  /* 49 */
  int32_t kind;  /* what is asked for: DFX_ASK_... */
  uint32_t flags; /* 0, except for texts */
  uint8_t tag;   /* 2 */
  void* dest;    /* where the answer goes; 0 for a selection */
  const DfxPromptList* prompt;
  int32_t mode;  /* DFX_MODE_... */
  DfxStepProc next; /* the step the host calls once answered or cancelled */
  uint8_t reserved[20];
} DfxRequest;
_Static_assert(sizeof(DfxRequest) == 49, "a request is 49 bytes");
_Static_assert(__builtin_offsetof(DfxRequest, dest) == 13, "dest at 13");
_Static_assert(__builtin_offsetof(DfxRequest, next) == 25, "next at 25");

#define DFX_REQUEST(kind, mode, dest, prompt, next) \
  { 49, (kind), 0, 2, (dest), (prompt), (mode), (next), {0} }

/* Request kinds (with what the host stores at dest) and their modes. */
enum {
  DFX_ASK_REAL = 1,        /* a 32-bit float */
  DFX_ASK_INTEGER = 8,     /* a 32-bit signed integer */
  DFX_ASK_DISTANCE = 9,    /* a 32-bit float: a width or a length */
  DFX_ASK_COLOR = 14,      /* a 32-bit signed integer */
  DFX_ASK_FILL_STYLE = 21, /* a 32-bit signed integer */
  DFX_MODE_TYPED = 1,      /* kinds 1, 2 and 8 */
  DFX_MODE_DIALOG = 7      /* kinds 9, 14, 15, 16 and 21 */
};

/* Entity record fields a module may touch: byte offsets. Every other byte of
 * the record is the host's. */
enum {
  DFX_ENT_TYPE = 4,        /* 8-bit unsigned */
  DFX_ENT_COLOR = 7,       /* 8-bit unsigned */
  DFX_ENT_LAYER = 12,      /* 16-bit signed */
  DFX_ENT_LINE_STYLE = 14, /* 16-bit signed */
  DFX_ENT_FILL_STYLE = 18, /* 16-bit signed */
  DFX_ENT_LINE_WIDTH = 20  /* 32-bit float */
};

/* DLScan's flags: every entity of the drawing. */
#define DFX_SCAN_ALL 0x2000u

/* FormSt's output that asks the host to show the text itself. */
#define DFX_FORMST_SHOW ((char*)3)

/* The host operations this example calls (docs/modules.md lists them all). */
DFX_IMPORT int32_t DFX_CALL XPRegCmd(DfxRegBlock* block);
DFX_IMPORT int32_t DFX_CALL XPUnregCmd(DfxRegBlock* block);
DFX_IMPORT int32_t DFX_CALL ReqData(const DfxRequest* request);
DFX_IMPORT int32_t DFX_CALL CmdEnd(void);
DFX_IMPORT int32_t DFX_CALL FormSt(const DfxPromptList* list, char* output);
DFX_IMPORT int32_t DFX_CALL DLScan(int32_t zero, DfxScanProc proc, uint32_t flags, int32_t p1,
                                   int32_t p2);
DFX_IMPORT int32_t DFX_CALL EUndraw(void* entity);
DFX_IMPORT int32_t DFX_CALL EDraw(void* entity);

#endif
