// The drawing the validator runs commands on when none is given: a mix of
// every entity kind the commands tell apart (texts, multipolys, notes and
// others) with varied attributes, and a layer table with MERGE, STANDARD,
// numbers that collide with those a renumbering hands out, and names that
// differ only by case. Made from the seed, so a replay can make it again.
#pragma once

#include <cstdint>

#include "standin/drawing/drawing_file.h"

namespace standin::cli {

DrawingFile generatedDrawing(uint64_t seed);

// Puts a drawing's contents into `host`, which holds nothing yet.
void applyDrawing(const DrawingFile& d, standin::Host& host);

}  // namespace standin::cli
