// JSON with the place of every value. The drawing reader reports a bad value
// as file:line:column, so it needs to know where each value and each key
// starts. The text is first checked by nlohmann's parser (which also names
// the place of a syntax error); a second, simple walk over the valid text then
// records the start of every value, the members of objects in the order
// written, and numbers exactly as written, so that a float is read from its
// own digits and not through a double.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orvel_cli {

struct JsonMember;

struct JsonNode {
  enum class Type { Null, Bool, Number, String, Array, Object };
  Type type = Type::Null;
  size_t offset = 0;                // byte offset of the value's first character
  std::string text;                 // Number: as written; String: decoded; Bool: "true"/"false"
  std::vector<JsonNode> items;      // Array
  std::vector<JsonMember> members;  // Object, in the order written
};

struct JsonMember {
  std::string key;
  size_t keyOffset = 0;
  JsonNode value;
};

const char* typeName(JsonNode::Type type);

struct TextPlace {
  size_t line = 1;
  size_t column = 1;
};
TextPlace placeOf(const std::string& text, size_t offset);

// Parses `text`. On a syntax error returns false with *errorOffset and
// *error set.
bool parseLocatedJson(const std::string& text, JsonNode* root, size_t* errorOffset,
                      std::string* error);

}  // namespace orvel_cli
