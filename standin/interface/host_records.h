// The records a module and the host hand each other, as the host lays them
// out: the registration block, input requests with their prompt lists, and
// the host's own records (entities, drawing header, layer table) as far as
// a module may touch them. Offsets are bytes from the record's start; each
// is written once here and every struct is checked against it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "standin/interface/calls.h"

namespace standin::xp {

// ---- Registration block ----------------------------------------------------

// 21 words. A module writes selfModule before it hands the block over; the
// host writes hostModule, its own module, the one in which optional
// operations are looked up.
namespace regblock {
constexpr size_t kSize = 84;
constexpr size_t kCmdNames = 4;     // address of the name list
constexpr size_t kCmdProcs = 8;     // address of the handler table
constexpr size_t kSelfModule = 28;  // the module's instance
constexpr size_t kHostModule = 56;
constexpr size_t kWords = kSize / 4;
}  // namespace regblock

struct DFX_PACKED RegBlock {
  uint32_t word0;
  const char* cmdNames;     // names, each NUL-ended, the list ended by an empty name
  const CmdProc* cmdProcs;  // entry 0 the about entry, then one per name, then 0
  uint32_t word3to6[4];
  void* selfModule;
  uint32_t word8to13[6];
  void* hostModule;
  uint32_t word15to20[6];
};
static_assert(sizeof(RegBlock) == regblock::kSize);
static_assert(offsetof(RegBlock, cmdNames) == regblock::kCmdNames);
static_assert(offsetof(RegBlock, cmdProcs) == regblock::kCmdProcs);
static_assert(offsetof(RegBlock, selfModule) == regblock::kSelfModule);
static_assert(offsetof(RegBlock, hostModule) == regblock::kHostModule);

// ---- Prompt lists ----------------------------------------------------------

// The value shown in place of the placeholder "!01".
struct DFX_PACKED FmtArg {
  const void* valueAdr;
  uint8_t fmtCode;
  uint8_t zero;
  uint8_t valType;
  uint8_t decimals;
};
static_assert(sizeof(FmtArg) == 8);
static_assert(offsetof(FmtArg, fmtCode) == 4);
static_assert(offsetof(FmtArg, zero) == 5);
static_assert(offsetof(FmtArg, valType) == 6);
static_assert(offsetof(FmtArg, decimals) == 7);

constexpr const char kPlaceholder[] = "!01";

// The format codes the host knows, and the one value type.
enum FormatCode : uint8_t {
  kFmtValue = 9,         // a plain number
  kFmtDrawingUnit = 15,  // a drawing unit
};
constexpr uint8_t kValFloat32 = 5;
constexpr uint8_t kDecimalsNone = 0xFF;  // the shortest plain form

// A prompt list is the address of its text, followed directly by one FmtArg
// for each placeholder; it has no terminator.
struct DFX_PACKED PromptList {
  const char* text;
};
static_assert(sizeof(PromptList) == 4);
constexpr size_t kPromptFirstArg = 4;

// FormSt's output that asks the host to show the text to the user.
constexpr uintptr_t kFormStShow = 3;

// ---- Input requests --------------------------------------------------------

namespace request {
constexpr size_t kSize = 49;
constexpr size_t kKind = 4;
constexpr size_t kFlags = 8;
constexpr size_t kTag = 12;
constexpr size_t kDest = 13;
constexpr size_t kPrompt = 17;
constexpr size_t kMode = 21;
constexpr size_t kNext = 25;
constexpr size_t kReserved = 29;
constexpr size_t kReservedBytes = 20;
constexpr int32_t kTagValue = 2;
}  // namespace request

struct DFX_PACKED ReqDesc {
  int32_t size;
  int32_t kind;
  uint32_t flags;
  uint8_t tag;
  void* dest;
  const PromptList* prompt;
  int32_t mode;
  StepProc next;
  uint8_t reserved[request::kReservedBytes];
};
static_assert(sizeof(ReqDesc) == request::kSize);
static_assert(offsetof(ReqDesc, kind) == request::kKind);
static_assert(offsetof(ReqDesc, flags) == request::kFlags);
static_assert(offsetof(ReqDesc, tag) == request::kTag);
static_assert(offsetof(ReqDesc, dest) == request::kDest);
static_assert(offsetof(ReqDesc, prompt) == request::kPrompt);
static_assert(offsetof(ReqDesc, mode) == request::kMode);
static_assert(offsetof(ReqDesc, next) == request::kNext);
static_assert(offsetof(ReqDesc, reserved) == request::kReserved);

// What a request asks for; the comment says what the host stores at dest.
enum RequestKind : int32_t {
  kAskReal = 1,        // a 32-bit float
  kAskText = 2,        // a NUL-terminated text
  kAskSelection = 3,   // nothing: the selection is the answer
  kAskPick = 4,        // the address of the picked entity's record, 0 for none
  kAskInteger = 8,     // a 32-bit signed integer
  kAskDistance = 9,    // a 32-bit float
  kAskColor = 14,      // a 32-bit signed integer
  kAskLayer = 15,      // a 32-bit signed integer
  kAskLineStyle = 16,  // a 32-bit signed integer
  kAskFillStyle = 21,  // a 32-bit signed integer
};

// Request flags the host reads for text requests: how long a text it writes.
enum RequestFlag : uint32_t {
  kFlagVariableName = 0x1000,
  kFlagLayerName = 0x80000,
};
// The longest text written for a text request, its NUL not counted.
constexpr size_t kLayerNameText = 255;
constexpr size_t kOtherText = 127;

// ---- Entity records --------------------------------------------------------

// The fields of an entity record a module may touch, one line each; the
// record is the host's, and longer, and every other byte is the host's own.
// Everything the stand-in knows of a field comes from this list: the record
// layout, EntityFields, the drawing file's keys, its reader and writer, the
// change report, the scripts' filters and their messages.
//
//   X(Id, name, member, offset, Storage, kind, initial)
//
// Id names it in code (xp::entity::kId, Field::Id); name is how files,
// scripts and reports write it; member is EntityFields' member; offset is
// bytes from the record's start; Storage is what lies there; kind is
// Integer (widened as the plug-in widens it: 8-bit without sign, 16-bit as
// its type says) or Float (a 32-bit float, held as its bits); initial is
// what a new entity, or a file that leaves the key out, holds.
//
// A new field goes in record order (Storage must be an integer type of at
// most 32 bits: the reader takes the range from it); the places that name
// the fields by hand are "Adding an entity field" in README.md. Bytes 0..3
// hold the host's slot index and never take a field.
#define STANDIN_ENTITY_FIELDS(X)                                 \
  X(Type, type, type, 4, uint8_t, Integer, 1)                    \
  X(Color, color, color, 7, uint8_t, Integer, 0)                 \
  X(Layer, layer, layer, 12, int16_t, Integer, 0)                \
  X(LineStyle, lineStyle, lineStyle, 14, int16_t, Integer, 0)    \
  X(FillStyle, fillStyle, fillStyle, 18, int16_t, Integer, 0)    \
  X(LineWidth, lineWidth, lineWidthBits, 20, uint32_t, Float, 0) \
  X(Font, font, font, 28, uint16_t, Integer, 0)                  \
  X(Stretch, stretch, stretchBits, 42, uint32_t, Float, 0x3f800000) /* 1.0, not 4-aligned */

// How a field's value reads: an integer, or a float's bits.
enum class FieldKind { Integer, Float };

namespace entity {
#define STANDIN_ENTITY_OFFSET(Id, name, member, offset, Storage, kind, initial) \
  constexpr size_t k##Id = offset;
STANDIN_ENTITY_FIELDS(STANDIN_ENTITY_OFFSET)
#undef STANDIN_ENTITY_OFFSET

// The byte after the last known field.
constexpr size_t kKnownEnd = [] {
  size_t end = 0;
#define STANDIN_ENTITY_END(Id, name, member, offset, Storage, kind, initial) \
  end = end > (offset) + sizeof(Storage) ? end : (offset) + sizeof(Storage);
  STANDIN_ENTITY_FIELDS(STANDIN_ENTITY_END)
#undef STANDIN_ENTITY_END
  return end;
}();
}  // namespace entity

enum EntityType : uint8_t {
  kEntText = 5,
  kEntMpoly = 0x11,
  kEntNote = 0x81,
};

// ---- Entity scans ------------------------------------------------------------

// The scan flag bit by which a scan walks the selection instead of the drawing.
constexpr uint32_t kScanSelectionBit = 0x10000;

// ---- Drawing header ----------------------------------------------------------

namespace header {
constexpr size_t kCurColor = 0x12;       // 16-bit signed
constexpr size_t kCurLayer = 0x14;       // 16-bit
constexpr size_t kInchesPerUnit = 0x3c;  // 32-bit float
constexpr size_t kKnownEnd = 0x40;
}  // namespace header

// ---- Layer table (info block 3) ----------------------------------------------

constexpr int32_t kLayerInfoBlock = 3;

namespace layers {
constexpr size_t kNextLayerNr = 0x0e;  // 16-bit signed
constexpr size_t kFirstRecord = 0x10;
// In each record:
constexpr size_t kRecLen = 0;      // 32-bit; 0 ends the table
constexpr size_t kLayerNr = 4;     // 16-bit signed
constexpr size_t kLayerFlags = 6;  // 16-bit
constexpr size_t kName = 10;       // NUL-ended text
constexpr uint16_t kEntitiesMoved = 0x80;
}  // namespace layers

// The layer names with fixed numbers.
constexpr const char* kMergeLayer = "MERGE";        // number 0
constexpr const char* kStandardLayer = "STANDARD";  // number 1

}  // namespace standin::xp
