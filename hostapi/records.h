// The records that the plug-in and the host share, byte for byte.
//
// Offsets are fixed by the host and checked below; the bytes of a host record
// that are not named here belong to the host and are never touched. Fields of
// the host's own records (entities, header, layer table) are reached only
// through the accessors of fields.h, never by dereferencing these members.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "hostapi/abi.h"

// ---- Procedures the host calls -------------------------------------------

// A command handler: no arguments; returns the result of its last host call.
typedef int32_t(XPCALL* CmdProc)();
// A step: the cancel flag (0 = answered) and two values that are never read.
typedef int32_t(XPCALL* StepProc)(int32_t cancel, int32_t unused1, int32_t unused2);
// A scan procedure: a host value (never read), the visited record, p1, p2.
typedef int32_t(XPCALL* ScanProc)(int32_t hostValue, void* entity, int32_t p1, int32_t p2);

// ---- Registration --------------------------------------------------------

struct XPPACKED XPRegBlock {
  uint32_t word0;
  const char* cmdNames;     // CmdNameList
  const CmdProc* cmdProcs;  // CmdProcTable
  uint32_t word3, word4, word5;
  uint32_t word6;    // 0x0000F000
  void* selfModule;  // the plug-in's instance handle, set at attach
  uint32_t word8;    // 500
  uint32_t word9, word10;
  uint32_t word11;  // 500
  uint32_t word12, word13;
  void* hostModule;  // written by the host; SETPICKA looks up in it
  uint32_t tail[6];
};
static_assert(sizeof(XPRegBlock) == 84, "XPRegBlock");
static_assert(offsetof(XPRegBlock, cmdNames) == 4, "cmdNames");
static_assert(offsetof(XPRegBlock, cmdProcs) == 8, "cmdProcs");
static_assert(offsetof(XPRegBlock, word6) == 24, "word6");
static_assert(offsetof(XPRegBlock, selfModule) == 28, "selfModule");
static_assert(offsetof(XPRegBlock, word8) == 32, "word8");
static_assert(offsetof(XPRegBlock, word11) == 44, "word11");
static_assert(offsetof(XPRegBlock, hostModule) == 56, "hostModule");
static_assert(offsetof(XPRegBlock, tail) == 60, "tail");

// ---- Prompts and requests ------------------------------------------------

// One value shown in place of a "!01" placeholder.
struct XPPACKED FmtArg {
  const void* valueAdr;
  uint8_t fmtCode;  // FMT_DRAWING_UNIT or FMT_VALUE
  uint8_t zero;
  uint8_t valType;   // VAL_FLOAT32
  uint8_t decimals;  // DECIMALS_NONE in the fixed lists
};
static_assert(sizeof(FmtArg) == 8, "FmtArg");
static_assert(offsetof(FmtArg, fmtCode) == 4, "fmtCode");
static_assert(offsetof(FmtArg, valType) == 6, "valType");
static_assert(offsetof(FmtArg, decimals) == 7, "decimals");

enum : uint8_t {
  FMT_VALUE = 9,
  FMT_DRAWING_UNIT = 15,
  VAL_FLOAT32 = 5,
  DECIMALS_NONE = 0xFF,
};

// A prompt text without placeholder: the list is its text address alone.
struct XPPACKED PromptList {
  const char* text;
};
static_assert(sizeof(PromptList) == 4, "PromptList");

// A prompt text with one "!01": the text address, then its value.
struct XPPACKED PromptList1 {
  PromptList head;
  FmtArg arg;
};
static_assert(sizeof(PromptList1) == 12, "PromptList1");
static_assert(offsetof(PromptList1, arg) == 4, "PromptList1.arg");

// What a request asks for, how the host asks it, and its text flags: three
// types of their own, so that a request naming one where another belongs
// does not compile.
enum ReqKind : int32_t {
  REQ_REAL = 1,       // a 32-bit float
  REQ_TEXT = 2,       // a NUL-terminated text
  REQ_SELECTION = 3,  // nothing stored
  REQ_PICK = 4,       // an entity record address, 0 for none
  REQ_INTEGER = 8,    // a 32-bit signed integer
  REQ_DISTANCE = 9,   // a 32-bit float: a line width or the drawing unit
  REQ_COLOR = 14,
  REQ_LAYER = 15,
  REQ_LINE_STYLE = 16,
  REQ_FILL_STYLE = 21,
};

enum ReqMode : int32_t {
  MODE_LAYER_NAME = 0,  // "Layer name: " and L2LW's layer
  MODE_TYPED = 1,       // other requests of kinds 1, 2 and 8
  MODE_PICK = 6,        // selection and pick
  MODE_DIALOG = 7,      // other requests of kinds 9, 14, 15, 16 and 21
};

enum ReqFlags : uint32_t {
  REQF_NONE = 0,
  REQF_VARIABLE_NAME = 0x1000,
  REQF_LAYER_NAME = 0x80000,
};

enum : int32_t {
  REQ_SIZE = 49,
  REQ_TAG = 2,
};

// One input request, handed to ReqData. A request of the plug-in names its
// fields with designated initialisers, in this order (the compiler refuses
// any other):
//   static const ReqDesc c2lwColorReq = {.kind = REQ_COLOR, .dest = &c2lwColor,
//       .prompt = &colorDialogPrompt, .mode = MODE_DIALOG, .next = c2lwAskWidth};
// size, tag and the reserved bytes take the values below; flags is 0 unless
// named.
struct XPPACKED ReqDesc {
  int32_t size = REQ_SIZE;
  ReqKind kind;
  ReqFlags flags = REQF_NONE;
  uint8_t tag = REQ_TAG;
  void* dest;
  const PromptList* prompt;
  ReqMode mode;
  StepProc next;
  uint8_t reserved[20] = {};
};
static_assert(sizeof(ReqDesc) == 49, "ReqDesc");
static_assert(offsetof(ReqDesc, kind) == 4, "kind");
static_assert(offsetof(ReqDesc, flags) == 8, "flags");
static_assert(offsetof(ReqDesc, tag) == 12, "tag");
static_assert(offsetof(ReqDesc, dest) == 13, "dest");
static_assert(offsetof(ReqDesc, prompt) == 17, "prompt");
static_assert(offsetof(ReqDesc, mode) == 21, "mode");
static_assert(offsetof(ReqDesc, next) == 25, "next");
static_assert(offsetof(ReqDesc, reserved) == 29, "reserved");
static_assert(sizeof(ReqKind) == 4 && sizeof(ReqMode) == 4 && sizeof(ReqFlags) == 4,
              "32-bit codes");

// The same, as a list in field order, for the test modules that build
// requests (tests/misbehaving); the types keep kind and mode apart there too.
#define XP_REQUEST(kind_, flags_, dest_, prompt_, mode_, next_)                                \
  {                                                                                            \
    .kind = (kind_), .flags = (flags_), .dest = (dest_), .prompt = (prompt_), .mode = (mode_), \
    .next = (next_)                                                                            \
  }
// A value that a prompt of the plug-in shows: a 32-bit float, no decimals given.
#define XP_SHOWS(value_, fmtCode_) \
  { (value_), (fmtCode_), 0, VAL_FLOAT32, DECIMALS_NONE }

// ---- Entity records ------------------------------------------------------

// The part of the host's entity record that the plug-in knows. The record is
// longer; its size is the host's.
struct XPPACKED EntityRec {
  uint8_t host0[4];
  uint8_t type;
  uint8_t host5[2];
  uint8_t color;
  uint8_t host8[4];
  int16_t layer;
  int16_t lineStyle;
  uint8_t host16[2];
  int16_t fillStyle;
  float lineWidth;
  uint8_t host24[4];
  uint16_t font;
  uint8_t host30[12];
  float stretch;  // not 4-aligned
};
static_assert(offsetof(EntityRec, type) == 4, "type");
static_assert(offsetof(EntityRec, color) == 7, "color");
static_assert(offsetof(EntityRec, layer) == 12, "layer");
static_assert(offsetof(EntityRec, lineStyle) == 14, "lineStyle");
static_assert(offsetof(EntityRec, fillStyle) == 18, "fillStyle");
static_assert(offsetof(EntityRec, lineWidth) == 20, "lineWidth");
static_assert(offsetof(EntityRec, font) == 28, "font");
static_assert(offsetof(EntityRec, stretch) == 42, "stretch");
static_assert(sizeof(EntityRec) == 46, "EntityRec known part");

enum : int32_t {
  ENT_TEXT = 5,
  ENT_MPOLY = 17,
  ENT_NOTE = 0x81,
};

// ---- Drawing header ------------------------------------------------------

struct XPPACKED HeaderRec {
  uint8_t host0[18];
  int16_t curColor;
  int16_t curLayer;
  uint8_t host22[38];
  float inchesPerUnit;
};
static_assert(offsetof(HeaderRec, curColor) == 0x12, "curColor");
static_assert(offsetof(HeaderRec, curLayer) == 0x14, "curLayer");
static_assert(offsetof(HeaderRec, inchesPerUnit) == 0x3c, "inchesPerUnit");
static_assert(sizeof(HeaderRec) == 64, "HeaderRec known part");

// ---- Layer table (info block 3) ------------------------------------------

enum : int32_t { IBLK_LAYERS = 3 };

struct XPPACKED LayerBlock {
  uint8_t host0[14];
  int16_t nextLayerNr;
  // the first LayerRec follows at offset 16
};
static_assert(offsetof(LayerBlock, nextLayerNr) == 0x0e, "nextLayerNr");
static_assert(sizeof(LayerBlock) == 16, "first record at 16");

struct XPPACKED LayerRec {
  int32_t recLen;  // 0 marks the end of the table
  int16_t layerNr;
  uint16_t layerFlags;
  uint8_t host8[2];
  char name[1];  // NUL-terminated, as long as the record allows
};
static_assert(offsetof(LayerRec, layerNr) == 4, "layerNr");
static_assert(offsetof(LayerRec, layerFlags) == 6, "layerFlags");
static_assert(offsetof(LayerRec, name) == 10, "name");

enum : uint16_t { LAYER_ENTITIES_MOVED = 0x80 };
