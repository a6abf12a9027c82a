// What the model must know of the host itself: the parts of a command's
// effect that are the host's business (how FormSt renders a value, how
// GetLayerNr finds and AddLayer adds a layer, how much of a text answer the
// host stores, what DLClone does with the entity). These follow the stand-in
// host's documented rules; nothing here looks at the plug-in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standin/host/host.h"

namespace orvel_model {

// FormSt's rendering of a 32-bit float for fmtCode 9 and a decimals byte.
std::string formatValue(uint32_t floatBits, uint8_t decimals);

// The longest text the host stores for a variable name and for a layer name,
// without the NUL.
constexpr size_t kVarNameLimit = 127;
constexpr size_t kLayerNameLimit = 255;

// Stores a Text or RawBytes answer into a name buffer the way the host does.
void storeTextAnswer(uint8_t* buffer, size_t bufferSize, size_t limit,
                     const standin::Answer& answer);

// GetLayerNr over a raw layer block: the number of the first layer of that
// name, 0 when none.
int32_t hostLayerNr(const std::vector<uint8_t>& block, const std::string& name);
// AddLayer: the layer appended before the end marker with the number
// nextLayerNr held, or the first number after it that no layer holds (after
// 32767 counting on from 256); nextLayerNr then the number after the new
// one (256 after 32767). No layer for an empty name, nor when every number
// is held. The new record's own host bytes (8..9 and the padding after the
// name) are left to the host.
struct ExpectedState;
void hostAddLayer(ExpectedState& drawing, const std::string& name);

}  // namespace orvel_model
