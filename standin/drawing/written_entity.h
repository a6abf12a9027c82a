// Reading an entity object in the one layout the writer gives it, straight
// from the text: its keys in the writer's order, one blank after each ':'
// and ',', integers as plain digits, floats as plain decimals, the object
// whole in the text given. It does what the JSON reader and the drawing
// reader's checks do with the same object, at a third of their cost, and
// gives up on anything else (another layout, a value out of range, a value
// the checks would refuse, an object cut by the end of the text), leaving
// the object to them: they read it again and name any fault.
#pragma once

#include "standin/model/entity.h"

namespace standin::cli {

// The events the JSON reader gives for one such object: its '{' and '}',
// a key and a value for its id and for each field.
constexpr unsigned kWrittenEntityEvents = [] {
  unsigned events = 2 + 2;  // '{', '}', "id" and its value
#define STANDIN_ENTITY_EVENTS(Id, name, member, offset, Storage, kind, initial) events += 2;
  STANDIN_ENTITY_FIELDS(STANDIN_ENTITY_EVENTS)
#undef STANDIN_ENTITY_EVENTS
  return events;
}();

// Reads the object that starts at `p` (its '{'), reading no byte at or
// beyond `end`: the byte after its '}', with its id and fields set, or
// nullptr when the object is not in the writer's layout or a value is not
// one the drawing reader takes (the id's use is the caller's to check).
const char* readWrittenEntity(const char* p, const char* end, standin::EntityId* id,
                              standin::EntityFields* fields);

}  // namespace standin::cli
