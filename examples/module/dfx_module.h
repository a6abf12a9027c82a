/* The host interface of dfx32.exe as this host describes it, in C: the
 * calling convention, the records the host and a module hand each other
 * (with their offsets checked), the codes of requests, scans and the entry
 * point, and every host operation. A starting point for a module of your
 * own: copy the folder, keep this header, rewrite fswidth.c
 * (docs/modules.md explains every part).
 *
 * The project's tests compile this header against the host's own
 * description of the interface (tests/module/kit_header_test.cpp): every
 * offset, code and operation here is the host's. */
#ifndef DFX_MODULE_H
#define DFX_MODULE_H

#include <stddef.h>
#include <stdint.h>

/* The host is a 32-bit program; every call between it and a module is
 * stdcall (the callee pops its arguments), but IBlkSVC's (cdecl). */
#if defined(_MSC_VER) && !defined(__clang__)
#define DFX_CALL __stdcall
#define DFX_CALL_CDECL __cdecl
#else
#define DFX_CALL __attribute__((stdcall))
#define DFX_CALL_CDECL __attribute__((cdecl))
#endif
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

/* Fields of the host's records are read and written with a byte copy: the
 * records are packed and their fields need not be aligned. */
#if defined(_MSC_VER) && !defined(__clang__)
#include <string.h>
#pragma intrinsic(memcpy)
#define DFX_COPY memcpy
#else
#define DFX_COPY __builtin_memcpy
#endif

#if defined(__cplusplus)
#define DFX_STATIC_ASSERT static_assert
extern "C" {
#else
#define DFX_STATIC_ASSERT _Static_assert
#endif

DFX_STATIC_ASSERT(sizeof(void*) == 4, "build the module for 32-bit x86 (-m32, or i686)");
DFX_STATIC_ASSERT(sizeof(float) == 4, "real values cross as 32-bit floats");

/* ---- procedures of the module that the host calls ---------------------------- */

typedef int32_t(DFX_CALL* DfxCmdProc)(void);
typedef int32_t(DFX_CALL* DfxStepProc)(int32_t cancel, int32_t unused1, int32_t unused2);
typedef int32_t(DFX_CALL* DfxScanProc)(int32_t unused, void* entity, int32_t p1, int32_t p2);

/* The entry point's reasons. Natively it is exported as OrvelEntry; under
 * Windows it is the image's entry point (link with -e _OrvelEntry@12). */
enum {
  DFX_PROCESS_DETACH = 0,
  DFX_PROCESS_ATTACH = 1,
  DFX_THREAD_ATTACH = 2,
  DFX_THREAD_DETACH = 3
};

#pragma pack(push, 1)

/* ---- the registration block: 84 bytes, handed to XPRegCmd at attach and to
 * XPUnregCmd at detach, module data until then ------------------------------ */
typedef struct {
  uint32_t word0;             /* 0 */
  const char* cmdNames;       /* "NAME1\0NAME2\0\0" */
  const DfxCmdProc* cmdProcs; /* about entry, one handler per name, then 0 */
  uint32_t word3to5[3];       /* 0 */
  uint32_t word6;             /* 0xF000 */
  void* selfModule;           /* the module's instance, written before XPRegCmd */
  uint32_t word8;             /* 500 */
  uint32_t word9to10[2];      /* 0 */
  uint32_t word11;            /* 500 */
  uint32_t word12to13[2];     /* 0 */
  void* hostModule;           /* written by the host: where SetPickA is looked up */
  uint32_t word15to20[6];     /* 0 */
} DfxRegBlock;

/* ---- prompt lists: the text, then the value shown in place of "!01" ---------- */
typedef struct {
  const void* value; /* a 32-bit float */
  uint8_t fmtCode;   /* DFX_FMT_... */
  uint8_t zero;      /* 0 */
  uint8_t valType;   /* DFX_VAL_FLOAT32 */
  uint8_t decimals;  /* 0..254, or DFX_DECIMALS_SHORTEST */
} DfxFmtArg;

typedef struct {
  const char* text;
} DfxPromptList;

/* A prompt list with a value for its "!01"; pass &list.head where a
 * DfxPromptList is asked for. */
typedef struct {
  DfxPromptList head;
  DfxFmtArg arg;
} DfxPromptWithValue;

enum {
  DFX_FMT_VALUE = 9,          /* a plain number */
  DFX_FMT_DRAWING_UNIT = 15,  /* a drawing unit */
  DFX_VAL_FLOAT32 = 5,        /* the one value type */
  DFX_DECIMALS_SHORTEST = 255 /* no fixed decimals: the shortest form */
};

/* ---- an input request: 49 bytes, fixed module data, never built at run time -- */
typedef struct {
  int32_t size;       /* 49 */
  int32_t kind;       /* what is asked for: DFX_ASK_... */
  uint32_t flags;     /* 0, except for texts: DFX_FLAG_... */
  uint8_t tag;        /* 2 */
  void* dest;         /* where the answer goes; 0 for a selection */
  const DfxPromptList* prompt;
  int32_t mode;       /* DFX_MODE_... (this host does not read it) */
  DfxStepProc next;   /* the step the host calls once answered or cancelled */
  uint8_t reserved[20];
} DfxRequest;

#pragma pack(pop)

DFX_STATIC_ASSERT(sizeof(DfxRegBlock) == 84, "the registration block is 84 bytes");
DFX_STATIC_ASSERT(offsetof(DfxRegBlock, cmdNames) == 4, "cmdNames at 4");
DFX_STATIC_ASSERT(offsetof(DfxRegBlock, cmdProcs) == 8, "cmdProcs at 8");
DFX_STATIC_ASSERT(offsetof(DfxRegBlock, selfModule) == 28, "selfModule at 28");
DFX_STATIC_ASSERT(offsetof(DfxRegBlock, hostModule) == 56, "hostModule at 56");
DFX_STATIC_ASSERT(sizeof(DfxFmtArg) == 8, "a value description is 8 bytes");
DFX_STATIC_ASSERT(offsetof(DfxFmtArg, fmtCode) == 4, "fmtCode at 4");
DFX_STATIC_ASSERT(offsetof(DfxFmtArg, valType) == 6, "valType at 6");
DFX_STATIC_ASSERT(offsetof(DfxFmtArg, decimals) == 7, "decimals at 7");
DFX_STATIC_ASSERT(sizeof(DfxPromptList) == 4, "a prompt list begins with its text's address");
DFX_STATIC_ASSERT(offsetof(DfxPromptWithValue, arg) == 4, "the value description follows the text");
DFX_STATIC_ASSERT(sizeof(DfxRequest) == 49, "a request is 49 bytes");
DFX_STATIC_ASSERT(offsetof(DfxRequest, kind) == 4, "kind at 4");
DFX_STATIC_ASSERT(offsetof(DfxRequest, flags) == 8, "flags at 8");
DFX_STATIC_ASSERT(offsetof(DfxRequest, tag) == 12, "tag at 12");
DFX_STATIC_ASSERT(offsetof(DfxRequest, dest) == 13, "dest at 13");
DFX_STATIC_ASSERT(offsetof(DfxRequest, prompt) == 17, "prompt at 17");
DFX_STATIC_ASSERT(offsetof(DfxRequest, mode) == 21, "mode at 21");
DFX_STATIC_ASSERT(offsetof(DfxRequest, next) == 25, "next at 25");
DFX_STATIC_ASSERT(offsetof(DfxRequest, reserved) == 29, "reserved at 29");

#define DFX_REQUEST_SIZE 49
#define DFX_REQUEST_TAG 2
/* DFX_REQUEST(kind, mode, dest, prompt, next), DFX_TEXT_REQUEST(flags, ...) */
#define DFX_REQUEST(kind, mode, dest, prompt, next) \
  { DFX_REQUEST_SIZE, (kind), 0, DFX_REQUEST_TAG, (dest), (prompt), (mode), (next), {0} }
#define DFX_TEXT_REQUEST(flags, mode, dest, prompt, next) \
  { DFX_REQUEST_SIZE, DFX_ASK_TEXT, (flags), DFX_REQUEST_TAG, (dest), (prompt), (mode), (next), {0} }

/* Request kinds, with what the host stores at dest. */
enum {
  DFX_ASK_REAL = 1,        /* a 32-bit float */
  DFX_ASK_TEXT = 2,        /* a NUL-ended text (see the flags) */
  DFX_ASK_SELECTION = 3,   /* nothing: the selection is the answer (dest 0) */
  DFX_ASK_PICK = 4,        /* the address of the picked entity's record, 0 for none */
  DFX_ASK_INTEGER = 8,     /* a 32-bit signed integer */
  DFX_ASK_DISTANCE = 9,    /* a 32-bit float: a width or a length */
  DFX_ASK_COLOR = 14,      /* a 32-bit signed integer */
  DFX_ASK_LAYER = 15,      /* a 32-bit signed integer */
  DFX_ASK_LINE_STYLE = 16, /* a 32-bit signed integer */
  DFX_ASK_FILL_STYLE = 21  /* a 32-bit signed integer */
};

/* A text request's flags: how long a text the host writes at dest, its NUL
 * not counted (a buffer of one byte more). */
#define DFX_FLAG_VARIABLE_NAME 0x1000u
#define DFX_FLAG_LAYER_NAME 0x80000u
enum {
  DFX_TEXT_LAYER_NAME = 255, /* with DFX_FLAG_LAYER_NAME */
  DFX_TEXT_OTHER = 127       /* with any other flags */
};

/* The modes by custom (this host answers every mode alike). */
enum {
  DFX_MODE_OTHER = 0,  /* some requests of the host's own, a layer name among them */
  DFX_MODE_TYPED = 1,  /* kinds 1, 2 and 8 */
  DFX_MODE_SELECT = 6, /* kinds 3 and 4 */
  DFX_MODE_DIALOG = 7  /* kinds 9, 14, 15, 16 and 21 */
};

/* ---- entity records: the fields a module may touch ----------------------------
 * X(ID, name, offset, type): byte offsets from the record's start. Every
 * other byte of the record is the host's. */
#define DFX_ENTITY_FIELDS(X)              \
  X(TYPE, type, 4, uint8_t)               \
  X(COLOR, color, 7, uint8_t)             \
  X(LAYER, layer, 12, int16_t)            \
  X(LINE_STYLE, lineStyle, 14, int16_t)   \
  X(FILL_STYLE, fillStyle, 18, int16_t)   \
  X(LINE_WIDTH, lineWidth, 20, float)     \
  X(FONT, font, 28, uint16_t)             \
  X(STRETCH, stretch, 42, float) /* not 4-aligned */

#define DFX_ENTITY_OFFSET(ID, name, offset, type) DFX_ENT_##ID = (offset),
enum { DFX_ENTITY_FIELDS(DFX_ENTITY_OFFSET) DFX_ENT_FIELDS_END };
#undef DFX_ENTITY_OFFSET

/* Entity types (the type field). */
enum { DFX_TYPE_TEXT = 5, DFX_TYPE_MPOLY = 0x11, DFX_TYPE_NOTE = 0x81 };

/* ---- the drawing header (GetHeaderAdr) ---------------------------------------- */
enum {
  DFX_HDR_CUR_COLOR = 0x12,      /* 16-bit signed */
  DFX_HDR_CUR_LAYER = 0x14,      /* 16-bit */
  DFX_HDR_INCHES_PER_UNIT = 0x3c /* 32-bit float */
};

/* ---- the layer table (GetIBlk(DFX_LAYER_BLOCK)) -------------------------------- */
enum {
  DFX_LAYER_BLOCK = 3,
  DFX_LYR_NEXT_LAYER_NR = 0x0e, /* in the block: 16-bit signed */
  DFX_LYR_FIRST_RECORD = 0x10,  /* in the block: the first record */
  DFX_LYR_REC_LEN = 0,          /* in a record: 32-bit, 0 ends the table */
  DFX_LYR_LAYER_NR = 4,         /* 16-bit signed */
  DFX_LYR_LAYER_FLAGS = 6,      /* 16-bit */
  DFX_LYR_NAME = 10,            /* NUL-ended text */
  DFX_LYR_ENTITIES_MOVED = 0x80 /* the flag a renumbering sets */
};
#define DFX_LAYER_MERGE "MERGE"       /* number 0 */
#define DFX_LAYER_STANDARD "STANDARD" /* number 1 */

/* ---- scans (DLScan's flags) ------------------------------------------------------ */
#define DFX_SCAN_ALL 0x2000u        /* every entity */
#define DFX_SCAN_SELECTION 0x11000u /* the selection */
#define DFX_SCAN_SELECTION_BIT 0x10000u /* the bit that chooses the selection */

/* FormSt's output that asks the host to show the text itself. */
#define DFX_FORMST_SHOW_OUTPUT 3
#define DFX_FORMST_SHOW ((char*)DFX_FORMST_SHOW_OUTPUT)

/* ---- the host operations (docs/modules.md: what each returns) ------------------- */
DFX_IMPORT int32_t DFX_CALL XPRegCmd(DfxRegBlock* block);
DFX_IMPORT int32_t DFX_CALL XPUnregCmd(DfxRegBlock* block);
DFX_IMPORT int32_t DFX_CALL ReqData(const DfxRequest* request);
DFX_IMPORT int32_t DFX_CALL CmdEnd(void);
DFX_IMPORT int32_t DFX_CALL FormSt(const DfxPromptList* list, char* output);
DFX_IMPORT int32_t DFX_CALL SetVar(const char* name, const char* value);
DFX_IMPORT int32_t DFX_CALL ErrorBox(const char* message);
DFX_IMPORT int32_t DFX_CALL DLScan(int32_t zero, DfxScanProc proc, uint32_t scanFlags, int32_t p1,
                                   int32_t p2);
DFX_IMPORT int32_t DFX_CALL EUndraw(void* entity);
DFX_IMPORT int32_t DFX_CALL EDraw(void* entity);
DFX_IMPORT int32_t DFX_CALL DLSelect(void* entity);
DFX_IMPORT void* DFX_CALL DLClone(void* entity);
DFX_IMPORT int32_t DFX_CALL DLErase(void* entity);
DFX_IMPORT int32_t DFX_CALL ClearSel(void);
DFX_IMPORT int32_t DFX_CALL MarkUndo(void);
DFX_IMPORT void* DFX_CALL GetHeaderAdr(void);
DFX_IMPORT int32_t DFX_CALL GetLayerNr(const char* name);
DFX_IMPORT int32_t DFX_CALL AddLayer(const char* name);
DFX_IMPORT int32_t DFX_CALL UpdScreenTools(void);
DFX_IMPORT void* DFX_CALL GetIBlk(int32_t blockNr);
/* Exported as _IBlkSVC@0: it reads three values and pops none. */
DFX_IMPORT int32_t DFX_CALL_CDECL IBlkSVC(int32_t a, int32_t b, void* block);
DFX_IMPORT int32_t DFX_CALL GetColorNr(void);
/* SetPickA is optional (older hosts lack it) and not imported: look it up
 * with GetProcAddress(block.hostModule, "_SetPickA@4") and handle a null. */
typedef int32_t(DFX_CALL* DfxSetPickAProc)(int32_t aperture);
#define DFX_SET_PICK_A_EXPORT "_SetPickA@4"

#if defined(__cplusplus)
}
#endif

#endif
