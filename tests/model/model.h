// An independent model of what each of the nineteen commands does to a
// drawing. It works on the host's bytes as the stand-in hands them out (an
// entity's whole record, the header, the whole layer block) and changes only
// the fields that a command's rules name, at their offsets, so comparing the
// model's bytes with the host's also shows any stray write.
//
// The model keeps its own copy of the plug-in's answer variables, changed
// only as the sharing rules say (FS2FS and FSN2FSN share fsFrom/fsTo, C2LS
// and LS2LW share colorStyleKey, C2LW/LS2LW/L2LW share newLineWidth,
// GVD/GCOL/GCOLE share macroVarName, newStretch starts at 1.0, and so on).
// It never calls the plug-in and reads none of its code.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "standin/host/host.h"

namespace orvel_model {

using standin::Answer;
using standin::EntityBytes;
using standin::EntityId;
using standin::HeaderBytes;

// Offsets of the fields the commands know.
namespace ent_off {
constexpr size_t type = 4, color = 7, layer = 12, lineStyle = 14, fillStyle = 18, lineWidth = 20,
                 font = 28, stretch = 42;
}
namespace hdr_off {
constexpr size_t curColor = 0x12, curLayer = 0x14, inchesPerUnit = 0x3c;
}
namespace blk_off {
constexpr size_t nextLayerNr = 14, firstRecord = 16;
constexpr size_t recLen = 0, layerNr = 4, layerFlags = 6, name = 10;
}  // namespace blk_off

// Little-endian field access on byte arrays.
uint8_t getU8(const uint8_t* p, size_t off);
int16_t getI16(const uint8_t* p, size_t off);
uint16_t getU16(const uint8_t* p, size_t off);
uint32_t getU32(const uint8_t* p, size_t off);
int32_t getI32(const uint8_t* p, size_t off);
void putU16(uint8_t* p, size_t off, uint16_t v);
void putU32(uint8_t* p, size_t off, uint32_t v);

float asFloat(uint32_t bits);
uint32_t bitsOf(float f);

// The drawing and the host's other observable state, as the model expects it.
struct ExpectedState {
  std::vector<std::pair<EntityId, EntityBytes>> entities;  // live, in drawing order
  HeaderBytes header{};
  std::vector<uint8_t> layerBlock;
  std::vector<EntityId> selection;
  std::map<std::string, std::string> variables;
  int32_t pickAperture = 0;
  std::vector<std::string> messages;
  // Offsets in the layer block whose content is the host's to choose (the
  // host bytes of a record that AddLayer made); taken from the host before
  // comparing.
  std::vector<size_t> blockBytesFromHost;

  EntityBytes* find(EntityId id);
};

// The plug-in's answer variables as the rules say they must stand.
struct Answers {
  int32_t fsFrom = 0, fsTo = 0;
  int32_t c2lwColor = 0;
  uint32_t newLineWidth = 0;
  int32_t colorStyleKey = 0, newLineStyle = 0;
  int32_t fs2lFillStyle = 0, fs2lLayer = 0;
  int32_t mpolyLayer = 0;
  int32_t l2lwLayer = 0;
  std::array<uint8_t, 256> newLayerName{};
  uint32_t newStretch = 0x3f800000;  // 1.0
  std::array<uint8_t, 128> macroVarName{};
  std::array<uint8_t, 128> gdateVarName{};
  int32_t gvdDecimals = 0;
  uint32_t gvdValue = 0;
  std::optional<EntityId> gcoleEntity;
  int32_t pickAperture = 0;
  uint32_t unitsValue = 0;
  bool operator==(const Answers&) const = default;
};

// What the host is set up to do, as far as it changes a command's effect.
struct World {
  bool hasSetPickA = true;
  bool layerBlockMissing = false;
  std::set<EntityId> cloneFails;
  standin::xp::SystemTime clock{2005, 3, 0, 6, 22, 30, 0, 0};
};

// The kinds of value a command asks for, in the order it asks.
enum class Ask { Integer, Real, VarName, LayerName, Selection, Pick, ColorChoice };

struct CommandShape {
  const char* name;
  std::vector<Ask> asks;  // ColorChoice is GCOL's GetColorNr, not a request
  bool undoable;
  // The answer variable of each request, in order ("" for the selection):
  // requests that name one variable must share its address, and no two
  // variables may share one.
  std::vector<const char*> vars;
};
const std::vector<CommandShape>& commandShapes();
const CommandShape& shapeOf(const std::string& name);

// What one run is expected to do besides changing the drawing.
struct Expectation {
  bool reachedAction = false;  // no cancel before the action
  bool opensUndoStep = false;  // a MarkUndo step that undo must take back
  std::string stretchShown;    // STRFACT: the text its first prompt must show
  // FIXLAYER: the layer table as its scan, if it makes one, must find it.
  std::optional<std::vector<standin::LayerSpec>> layersDuringScan;
};

// Applies one run of `command`, answered by `script` as it is handed to the
// host, to the model's answers and drawing.
Expectation apply(const std::string& command, const std::vector<Answer>& script, const World& world,
                  Answers& answers, ExpectedState& drawing);

// The text in a name buffer, up to its NUL.
template <size_t N>
std::string bufferText(const std::array<uint8_t, N>& buf) {
  std::string s;
  for (uint8_t c : buf) {
    if (c == 0) break;
    s.push_back(static_cast<char>(c));
  }
  return s;
}

}  // namespace orvel_model
