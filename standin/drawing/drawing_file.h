// Drawing files: the stand-in host's drawing as JSON (docs/drawing-format.md).
// Reading streams the file straight into a fresh host, checks every key, type
// and range, and names the place of the first fault as file:line:column;
// writing streams one canonical text from the host, so that a file written by
// this code reads back and writes again byte for byte.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "standin/drawing/text_sink.h"
#include "standin/host/host.h"

namespace standin::cli {

// The tag a drawing file opens with; a file without it is refused.
constexpr std::string_view kDrawingFormat = "orvel-drawing/1";
// What a file that leaves the key out gets.
constexpr uint32_t kDefaultInchesPerUnitBits = 0x3f800000;  // 1.0
constexpr int16_t kDefaultNextLayerNr = 256;

// A drawing's contents as the file holds them, copied out of a host (the
// change report compares two of them). Every member starts at what a file
// that leaves the key out gets.
struct DrawingFile {
  int16_t curColor = 0;
  int16_t curLayer = 0;
  uint32_t inchesPerUnitBits = kDefaultInchesPerUnitBits;
  int16_t nextLayerNr = kDefaultNextLayerNr;
  std::vector<standin::LayerSpec> layers;
  std::vector<std::pair<standin::EntityId, standin::EntityFields>> entities;  // drawing order
  std::map<std::string, std::string> variables;
  std::vector<standin::EntityId> selection;
  bool operator==(const DrawingFile&) const = default;
};
// The drawing as it stands; without its entities or its layers where the
// caller compares those with the host's own (or reads the layer block).
DrawingFile captureDrawing(const standin::Host& host, bool withEntities = true,
                           bool withLayers = true);

// How entity objects are read: those in the writer's own layout straight
// from the text, the rest by the JSON reader (the same drawing, the same
// messages and places, in a third of the time); or all of them by the JSON
// reader, which the tests compare the first with.
enum class EntityReading { Direct, JsonReaderOnly };

// Reads a drawing into `host`, which holds nothing yet. On a fault returns
// false and sets *error to "<fileName>:<line>:<column>: what is wrong", or
// "<fileName>: why it cannot be read"; the host is then to be dropped.
bool loadDrawingFile(const std::string& path, standin::Host& host, std::string* error,
                     EntityReading reading = EntityReading::Direct);
bool readDrawingText(std::string_view text, const std::string& fileName, standin::Host& host,
                     std::string* error, EntityReading reading = EntityReading::Direct);

class ProgressLine;
// Writes the drawing; each few thousand entities are reported to `progress`
// when one is given.
void writeDrawing(const standin::Host& host, TextSink& out, ProgressLine* progress = nullptr);

}  // namespace standin::cli
