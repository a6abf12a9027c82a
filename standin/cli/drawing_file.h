// Drawing files: the stand-in host's drawing as JSON (docs/drawing-format.md).
// Reading checks every key, type and range and names the place of the first
// fault as file:line:column; writing gives one canonical text, so that a file
// written by this code reads back and writes again byte for byte.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "standin/host.h"

namespace orvel_cli {

// Every member starts at what a file that leaves the key out gets.
struct DrawingFile {
  int16_t curColor = 0;
  int16_t curLayer = 0;
  uint32_t inchesPerUnitBits = 0x3f800000;  // 1.0
  int16_t nextLayerNr = 256;
  std::vector<standin::LayerSpec> layers;
  std::vector<std::pair<standin::EntityId, standin::EntityFields>> entities;  // drawing order
  std::map<std::string, std::string> variables;
  std::vector<standin::EntityId> selection;
  bool operator==(const DrawingFile&) const = default;
};

// Parses a drawing file's text. On a fault returns false and sets *error to
// "<fileName>:<line>:<column>: what is wrong".
bool readDrawing(const std::string& text, const std::string& fileName, DrawingFile* out,
                 std::string* error);
std::string writeDrawing(const DrawingFile& drawing);

// The host's drawing, and a drawing put into a fresh host.
DrawingFile captureDrawing(const standin::Host& host);
void applyDrawing(const DrawingFile& drawing, standin::Host& host);

}  // namespace orvel_cli
