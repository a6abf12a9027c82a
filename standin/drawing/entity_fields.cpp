#include "standin/drawing/entity_fields.h"

#include "standin/drawing/float_text.h"

namespace standin::cli {

const char* fieldName(Field field) {
  switch (field) {
#define STANDIN_ENTITY_NAME(Id, name, member, offset, Storage, kind, initial) \
  case Field::Id:                                                             \
    return #name;
    STANDIN_ENTITY_FIELDS(STANDIN_ENTITY_NAME)
#undef STANDIN_ENTITY_NAME
  }
  return "?";
}

std::optional<Field> fieldByName(const std::string& name) {
  for (Field f : kAllFields)
    if (name == fieldName(f)) return f;
  return std::nullopt;
}

bool isFloatField(Field field) {
  switch (field) {
#define STANDIN_ENTITY_KIND(Id, name, member, offset, Storage, kind, initial) \
  case Field::Id:                                                             \
    return standin::xp::FieldKind::kind == standin::xp::FieldKind::Float;
    STANDIN_ENTITY_FIELDS(STANDIN_ENTITY_KIND)
#undef STANDIN_ENTITY_KIND
  }
  return false;
}

int64_t fieldValue(const standin::EntityFields& f, Field field) {
  switch (field) {
#define STANDIN_ENTITY_VALUE(Id, name, member, offset, Storage, kind, initial) \
  case Field::Id:                                                              \
    return f.member;
    STANDIN_ENTITY_FIELDS(STANDIN_ENTITY_VALUE)
#undef STANDIN_ENTITY_VALUE
  }
  return 0;
}

std::string fieldText(const standin::EntityFields& f, Field field) {
  int64_t v = fieldValue(f, field);
  return isFloatField(field) ? formatFloatBits(static_cast<uint32_t>(v)) : std::to_string(v);
}

bool EntityFilter::matches(const standin::EntityFields& f) const {
  for (const FieldTest& t : tests)
    if (fieldValue(f, t.field) != t.value) return false;
  return true;
}

bool parseFilter(const std::string& text, EntityFilter* out, std::string* error) {
  out->tests.clear();
  if (text == "all") return true;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    std::string term = text.substr(start, end - start);
    size_t eq = term.find('=');
    if (eq == std::string::npos) {
      *error = "\"" + term + "\" is no field=value term";
      return false;
    }
    std::string name = term.substr(0, eq), value = term.substr(eq + 1);
    std::optional<Field> field = fieldByName(name);
    if (!field) {
      std::string names;
      for (Field f : kAllFields) {
        if (!names.empty()) names += ", ";
        names += fieldName(f);
      }
      *error = "unknown field \"" + name + "\" (" + names + ")";
      return false;
    }
    FieldTest test{*field, 0, value};
    if (isFloatField(*field)) {
      std::string why;
      std::optional<uint32_t> bits = parseFloatText(value, &why);
      if (!bits) {
        *error = name + "=" + value + ": " + why;
        return false;
      }
      test.value = *bits;
    } else {
      std::optional<int64_t> v = parseIntegerText(value);
      if (!v) {
        *error = name + "=" + value + ": not an integer";
        return false;
      }
      test.value = *v;
    }
    out->tests.push_back(test);
    start = end + 1;
  }
  return true;
}

std::string describeEntity(standin::EntityId id, const standin::EntityFields& f) {
  std::string out = "#" + std::to_string(id);
  for (Field field : kAllFields)
    out += std::string(" ") + fieldName(field) + "=" + fieldText(f, field);
  return out;
}

}  // namespace standin::cli
