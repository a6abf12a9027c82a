// Entity fields by name, as scripts write them: filters ("type=5,layer=300"),
// expected values and the one-line form in which the tool shows an entity.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "standin/host/host.h"

namespace standin::cli {

// The fields as standin/interface/host_records.h lists them, in record order.
enum class Field {
#define STANDIN_ENTITY_ENUM(Id, name, member, offset, Storage, kind, initial) Id,
  STANDIN_ENTITY_FIELDS(STANDIN_ENTITY_ENUM)
#undef STANDIN_ENTITY_ENUM
};
constexpr Field kAllFields[] = {
#define STANDIN_ENTITY_ALL(Id, name, member, offset, Storage, kind, initial) Field::Id,
    STANDIN_ENTITY_FIELDS(STANDIN_ENTITY_ALL)
#undef STANDIN_ENTITY_ALL
};

const char* fieldName(Field field);
std::optional<Field> fieldByName(const std::string& name);
bool isFloatField(Field field);

// A field's value: the integer field widened as the plug-in widens it
// (8-bit without sign, 16-bit with sign, font without sign), a float as bits.
int64_t fieldValue(const standin::EntityFields& f, Field field);
std::string fieldText(const standin::EntityFields& f, Field field);

struct FieldTest {
  Field field;
  int64_t value;  // the integer, or a float's bits
  std::string text;
};

// "all", or comma-separated field=value terms, all of which must hold.
// An integer field compares the widened values, so color=-1 matches nothing.
struct EntityFilter {
  std::vector<FieldTest> tests;
  bool matches(const standin::EntityFields& f) const;
};

// Parses a filter; returns false with *error set when a term is bad.
bool parseFilter(const std::string& text, EntityFilter* out, std::string* error);

// "#12 type=5 color=7 layer=256 ... stretch=1.0"
std::string describeEntity(standin::EntityId id, const standin::EntityFields& f);

}  // namespace standin::cli
