#include "standin/model/screen.h"

#include <algorithm>
#include <cstring>

#include "standin/model/record_layout.h"

namespace standin {

EntityBytes Screen::imageOf(const uint8_t* record) {
  EntityBytes b;
  std::memcpy(b.data(), record, kEntitySize);
  b[xp::entity::kLayer] = 0;
  b[xp::entity::kLayer + 1] = 0;
  return b;
}

bool Screen::undraw(EntityId id, const uint8_t* record) {
  auto it = images_.find(id);
  if (it == images_.end()) return false;
  EntityBytes now = imageOf(record);
  auto found = std::find(it->second.begin(), it->second.end(), now);
  if (found == it->second.end()) return false;
  it->second.erase(found);
  return true;
}

bool Screen::showsExactly(EntityId id, const uint8_t* record, bool live) const {
  auto it = images_.find(id);
  size_t n = it == images_.end() ? 0 : it->second.size();
  if (!live) return n == 0;
  return n == 1 && it->second.front() == imageOf(record);
}

}  // namespace standin
