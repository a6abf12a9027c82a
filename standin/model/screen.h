// What the screen shows: for each entity the images drawn and not yet taken
// off. An image is the record's bytes as they stood when drawn, with the
// layer left out, since a change of layer alone is not redrawn.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "standin/host.h"

namespace standin {

class Screen {
 public:
  static EntityBytes imageOf(const uint8_t* record);

  void draw(EntityId id, const uint8_t* record) { images_[id].push_back(imageOf(record)); }
  // Takes off the image that shows the record as it now stands; false when
  // there is none (the record changed before it was undrawn).
  bool undraw(EntityId id, const uint8_t* record);
  void erase(EntityId id) { images_.erase(id); }
  void clear() { images_.clear(); }

  // True when the entity shows exactly once, as its record stands (or, for a
  // dead entity, not at all).
  bool showsExactly(EntityId id, const uint8_t* record, bool live) const;

 private:
  std::unordered_map<EntityId, std::vector<EntityBytes>> images_;
};

}  // namespace standin
