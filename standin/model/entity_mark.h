// The entities as they stood at a mark, told afterwards at the cost of what
// changed since rather than of a copy of the drawing: each slot's liveness
// and layer are noted at the mark, and the rest of a live entity's fields
// is the image the screen showed of it then. At the mark the screen shows
// nearly every live entity exactly as its record stands (the check after
// every run holds it so); the few it does not are noted whole. From the
// mark on the screen keeps each slot's image before the slot's images first
// change, so what it showed then is known however the run draws, undraws,
// erases or redraws: whatever the run writes into the records, the fields at
// the mark are the layer noted and the image kept or still shown.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "standin/model/drawing.h"
#include "standin/model/screen.h"

namespace standin {

class EntityMark {
 public:
  // Marks the drawing as it stands; the screen keeps images from now on.
  // Returns the mark's number, which a later mark changes.
  uint64_t take(const Drawing& d, Screen& screen);
  // Forgets the mark; the screen keeps images no longer.
  void drop(Screen& screen);
  uint64_t number() const { return number_; }  // 0: none taken, or dropped

  // Every slot whose entity differs now from the mark (its fields, or
  // whether it is live), in slot order: its entity, its fields at the mark
  // (null when it was not live then) and now (null when it is not live now).
  using Visit = std::function<void(EntityId, const EntityFields* then, const EntityFields* now)>;
  void forEach(const Drawing& d, Screen& screen, const Visit& visit) const;

 private:
  uint64_t number_ = 0, taken_ = 0;
  uint32_t slots_ = 0;  // the slots there were at the mark
  std::vector<int16_t> layer_;  // by slot, at the mark
  std::vector<bool> live_;      // by slot, at the mark
  // The live slots the screen did not show exactly as their records stood.
  std::vector<std::pair<uint32_t, EntityFields>> whole_;
};

}  // namespace standin
