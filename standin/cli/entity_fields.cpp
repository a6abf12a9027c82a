/*
 * Names, reads and prints the fields of a drawing entity, and selects entities by a filter text
 * such as "color=1,layer=2". parseFilter() turns the text into tests, finding each field by name
 * and parsing its value as float or integer. EntityFilter::matches() then compares those values
 * with what fieldValue() reads from an entity. Both sides carry floats as their bits in an
 * int64_t, so one integer comparison serves every field.
 */
#include "standin/cli/entity_fields.h"

#include "standin/cli/float_text.h"

namespace orvel_cli {

const char* fieldName(Field field) {
  switch (field) {
    case Field::Type:
      return "type";
    case Field::Color:
      return "color";
    case Field::Layer:
      return "layer";
    case Field::LineStyle:
      return "lineStyle";
    case Field::FillStyle:
      return "fillStyle";
    case Field::LineWidth:
      return "lineWidth";
    case Field::Font:
      return "font";
    case Field::Stretch:
      return "stretch";
  }
  return "?";
}

// Matches the exact spelling, case included, against the names fieldName() gives, so the two
// directions cannot drift apart.
std::optional<Field> fieldByName(const std::string& name) {
  for (Field f : kAllFields)
    if (name == fieldName(f)) return f;
  return std::nullopt;
}

bool isFloatField(Field field) { return field == Field::LineWidth || field == Field::Stretch; }

// The two float fields come back as raw bits, not as a number: 1.0 reads as 0x3f800000. Use
// fieldText() for showing them.
int64_t fieldValue(const standin::EntityFields& f, Field field) {
  switch (field) {
    case Field::Type:
      return f.type;
    case Field::Color:
      return f.color;
    case Field::Layer:
      return f.layer;
    case Field::LineStyle:
      return f.lineStyle;
    case Field::FillStyle:
      return f.fillStyle;
    case Field::LineWidth:
      return f.lineWidthBits;
    case Field::Font:
      return f.font;
    case Field::Stretch:
      return f.stretchBits;
  }
  return 0;
}

std::string fieldText(const standin::EntityFields& f, Field field) {
  int64_t v = fieldValue(f, field);
  return isFloatField(field) ? formatFloatBits(static_cast<uint32_t>(v)) : std::to_string(v);
}

// All tests must hold, so a filter without tests matches every entity and "color=1,color=2"
// matches none.
bool EntityFilter::matches(const standin::EntityFields& f) const {
  for (const FieldTest& t : tests)
    if (fieldValue(f, t.field) != t.value) return false;
  return true;
}

bool parseFilter(const std::string& text, EntityFilter* out, std::string* error) {
  // "all" leaves the tests empty. After a refusal the terms read so far remain in *out.
  out->tests.clear();
  if (text == "all") return true;
  size_t start = 0;
  // The <= lets an empty last term be seen and refused: "color=1," has size 8, and its second
  // round starts at 8. It refuses an empty text too.
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    std::string term = text.substr(start, end - start);
    size_t eq = term.find('=');
    if (eq == std::string::npos) {
      *error = "\"" + term + "\" is no field=value term";
      return false;
    }
    // Splits at the first '=', so any later one stays in the value for the number parser to judge.
    std::string name = term.substr(0, eq), value = term.substr(eq + 1);
    std::optional<Field> field = fieldByName(name);
    if (!field) {
      *error = "unknown field \"" + name +
               "\" (type, color, layer, lineStyle, fillStyle, lineWidth, font, stretch)";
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

}  // namespace orvel_cli
