// Small builders for the tests' drawings and answers, and a byte model of an
// entity record: a test states the fields it expects and compares the whole
// record, so any byte changed besides those fields shows.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "standin/host/host.h"

namespace orvel_test {

using standin::Answer;
using standin::EntityBytes;
using standin::EntityFields;
using standin::EntityId;
using standin::LayerSpec;

uint32_t bitsOf(float value);
float floatOf(uint32_t bits);

// Entities of the types the commands know, and any other.
EntityFields text(uint16_t font = 3, uint32_t stretchBits = 0x3f800000);
EntityFields note();
EntityFields mpoly(int16_t layer = 0);
EntityFields line(uint8_t color = 0, int16_t layer = 0, int16_t lineStyle = 0,
                  int16_t fillStyle = 0);

// Adds the entities in order and returns their ids.
std::vector<EntityId> addEntities(standin::Host& host, const std::vector<EntityFields>& entities);

// The record `before` with the known fields set as `fields` says: what the
// record must be after a command that changed those fields and nothing else.
EntityBytes withFields(EntityBytes before, const EntityFields& fields);

// Answers, as the rows of the tables write them.
namespace ans {
Answer integer(int32_t value);
Answer real(float value);
Answer bits(uint32_t floatBits);
Answer text(std::string value);
Answer raw(std::string bytes);
Answer pick(EntityId id);
Answer pickNothing();
Answer select(std::vector<EntityId> ids);
Answer cancel(int32_t flag = 1);
Answer color(int32_t result, std::optional<int16_t> curColorAfter = std::nullopt);
}  // namespace ans

}  // namespace orvel_test

// Readable failures for the stand-in's records.
namespace standin {
void PrintTo(const EntityFields& f, std::ostream* os);
void PrintTo(const LayerSpec& l, std::ostream* os);
}  // namespace standin
