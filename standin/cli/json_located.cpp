#include "standin/cli/json_located.h"

#include <nlohmann/json.hpp>

namespace orvel_cli {

const char* typeName(JsonNode::Type type) {
  switch (type) {
    case JsonNode::Type::Null:
      return "null";
    case JsonNode::Type::Bool:
      return "a boolean";
    case JsonNode::Type::Number:
      return "a number";
    case JsonNode::Type::String:
      return "a string";
    case JsonNode::Type::Array:
      return "an array";
    case JsonNode::Type::Object:
      return "an object";
  }
  return "?";
}

TextPlace placeOf(const std::string& text, size_t offset) {
  TextPlace place;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++place.line;
      place.column = 1;
    } else {
      ++place.column;
    }
  }
  return place;
}

namespace {

// Walks text that nlohmann has already accepted, so it checks nothing.
class Walker {
 public:
  explicit Walker(const std::string& text) : text_(text) {}

  JsonNode value() {
    skipSpace();
    JsonNode node;
    node.offset = pos_;
    char c = text_[pos_];
    if (c == '{') {
      node.type = JsonNode::Type::Object;
      ++pos_;
      skipSpace();
      if (text_[pos_] == '}') {
        ++pos_;
        return node;
      }
      for (;;) {
        skipSpace();
        JsonMember member;
        member.keyOffset = pos_;
        member.key = string();
        skipSpace();
        ++pos_;  // ':'
        member.value = value();
        node.members.push_back(std::move(member));
        skipSpace();
        if (text_[pos_++] == '}') return node;  // else ','
      }
    }
    if (c == '[') {
      node.type = JsonNode::Type::Array;
      ++pos_;
      skipSpace();
      if (text_[pos_] == ']') {
        ++pos_;
        return node;
      }
      for (;;) {
        node.items.push_back(value());
        skipSpace();
        if (text_[pos_++] == ']') return node;
      }
    }
    if (c == '"') {
      node.type = JsonNode::Type::String;
      node.text = string();
      return node;
    }
    if (c == 't' || c == 'f' || c == 'n') {
      node.type = c == 'n' ? JsonNode::Type::Null : JsonNode::Type::Bool;
      size_t length = c == 'f' ? 5 : 4;
      node.text = text_.substr(pos_, length);
      pos_ += length;
      return node;
    }
    node.type = JsonNode::Type::Number;
    size_t start = pos_;
    while (pos_ < text_.size() &&
           std::string_view("+-0123456789.eE").find(text_[pos_]) != std::string_view::npos)
      ++pos_;
    node.text = text_.substr(start, pos_ - start);
    return node;
  }

 private:
  void skipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }

  // A string token, decoded by nlohmann so that escapes mean what JSON says.
  std::string string() {
    size_t start = pos_++;
    while (text_[pos_] != '"') pos_ += text_[pos_] == '\\' ? 2 : 1;
    ++pos_;
    return nlohmann::json::parse(text_.substr(start, pos_ - start)).get<std::string>();
  }

  const std::string& text_;
  size_t pos_ = 0;
};

// nlohmann's message without its own "[json.exception...] parse error at
// line L, column C: " lead, since the place is given in front.
std::string plainMessage(const std::string& what) {
  size_t at = what.find("syntax error");
  if (at != std::string::npos) return what.substr(at);
  at = what.rfind(": ");
  return at == std::string::npos ? what : what.substr(at + 2);
}

}  // namespace

bool parseLocatedJson(const std::string& text, JsonNode* root, size_t* errorOffset,
                      std::string* error) {
  try {
    nlohmann::json checked = nlohmann::json::parse(text);
    (void)checked;
  } catch (const nlohmann::json::parse_error& e) {
    // `byte` counts the characters read, the offending one included.
    *errorOffset = e.byte > 0 ? e.byte - 1 : 0;
    *error = plainMessage(e.what());
    return false;
  }
  *root = Walker(text).value();
  return true;
}

}  // namespace orvel_cli
