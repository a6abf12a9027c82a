/*
 * Turns drawing JSON into a DrawingFile and back, and moves a DrawingFile out of and into a host.
 * Reading parses the whole text into a tree first, then walks it from the root down; the first
 * fault stops the walk and is reported with its line and column. With the complete tree at hand,
 * keys may stand in any order within their object. Writing uses a fixed key order and escapes
 * bytes as code points, the inverse of how reading decodes them. To save a host, captureDrawing
 * comes before writeDrawing; to restore one, readDrawing comes before applyDrawing.
 */
#include "standin/cli/drawing_file.h"

#include <set>

#include "standin/cli/float_text.h"
#include "standin/cli/json_located.h"

namespace orvel_cli {

namespace {

// Written by writeDrawing and compared exactly by the reader, so changing it makes files that
// carry the present tag unreadable.
constexpr const char* kFormat = "orvel-drawing/1";

using Type = JsonNode::Type;

// Both bounds are inclusive. 64 bits hold the signed and the unsigned ranges below alike, so one
// comparison serves them all.
struct IntRange {
  int64_t min, max;
};
constexpr IntRange kU8{0, 255};
constexpr IntRange kI16{-32768, 32767};
constexpr IntRange kU16{0, 65535};
// Zero is refused as an id; the upper end is the largest unsigned 32-bit value.
constexpr IntRange kId{1, 4294967295LL};

// Each check returns false once fail() has set error_, and its caller returns at once, so error_
// keeps the first fault met. The methods below read() depend on that: going on after a false would
// overwrite the message with a later one.
class Reader {
 public:
  Reader(const std::string& text, const std::string& fileName) : text_(text), fileName_(fileName) {}

  bool read(DrawingFile* out, std::string* error) {
    JsonNode root;
    size_t errorOffset = 0;
    std::string message;
    // A syntax fault goes through fail() as well, so it gets the same file:line:column prefix as a
    // fault in the contents.
    bool ok = parseLocatedJson(text_, &root, &errorOffset, &message) ? drawing(root, out)
                                                                     : fail(errorOffset, message);
    if (!ok) *error = error_;
    return ok;
  }

 private:
  bool fail(size_t offset, const std::string& what) {
    TextPlace place = placeOf(text_, offset);
    error_ = fileName_ + ":" + std::to_string(place.line) + ":" + std::to_string(place.column) +
             ": " + what;
    return false;
  }

  bool expectType(const JsonNode& node, Type type, const std::string& what) {
    if (node.type == type) return true;
    return fail(node.offset, what + " must be " + typeName(type) + ", not " + typeName(node.type));
  }

  // Refuses keys outside `allowed` and keys given twice.
  bool checkKeys(const JsonNode& object, std::initializer_list<const char*> allowed,
                 const std::string& where) {
    // Lives for one call, so the same key may appear in two different objects, such as "name" in
    // every layer.
    std::set<std::string> seen;
    for (const JsonMember& m : object.members) {
      bool known = false;
      for (const char* k : allowed) known = known || m.key == k;
      // Points at the key and not at its value, since the key is what has to change.
      if (!known) return fail(m.keyOffset, "unknown key \"" + m.key + "\" in " + where);
      if (!seen.insert(m.key).second)
        return fail(m.keyOffset, "key \"" + m.key + "\" given twice in " + where);
    }
    return true;
  }

  // Finds the first member of that name, or null when the key was left out. checkKeys has run on
  // the same object before, so there is no second match to miss. The pointer leads into the parsed
  // tree and is good only while that lives.
  const JsonNode* member(const JsonNode& object, const char* key) {
    for (const JsonMember& m : object.members)
      if (m.key == key) return &m.value;
    return nullptr;
  }

  // Stores to *out only after every check has passed. Faults are told apart as wrong type, wrong
  // spelling and wrong size, in that order.
  bool integer(const JsonNode& node, const std::string& what, IntRange range, int64_t* out) {
    std::string wanted =
        "an integer " + std::to_string(range.min) + ".." + std::to_string(range.max);
    if (node.type != Type::Number)
      return fail(node.offset, what + " must be " + wanted + ", not " + typeName(node.type));
    // Goes by the spelling and not the value: 1.0 and 1e3 are refused although both are whole
    // numbers.
    if (node.text.find_first_of(".eE") != std::string::npos)
      return fail(node.offset, what + " must be " + wanted + ", not " + node.text);
    // No value here means that the digits could not be turned into an int64_t; that is reported as
    // out of range, like a number that merely misses the bounds.
    std::optional<int64_t> value = parseIntegerText(node.text);
    if (!value || *value < range.min || *value > range.max)
      return fail(node.offset, what + " is " + node.text + ", out of range " +
                                   std::to_string(range.min) + ".." + std::to_string(range.max));
    *out = *value;
    return true;
  }

  // `range` must fit T, because the cast below would otherwise change the value without a message.
  // With kU8 and an 8-bit field, 255 is stored as it is and 256 is refused before the cast.
  template <typename T>
  bool integerField(const JsonNode& object, const char* key, IntRange range, T* out) {
    const JsonNode* node = member(object, key);
    // A key left out is no fault: *out keeps what it held, which is the default of the record
    // being filled. Keys that must be present are tested by the caller.
    if (!node) return true;
    int64_t value = 0;
    if (!integer(*node, std::string("\"") + key + "\"", range, &value)) return false;
    *out = static_cast<T>(value);
    return true;
  }

  // A finite float is a number; inf, -inf and NaN are strings.
  bool floatField(const JsonNode& object, const char* key, uint32_t* out) {
    // Works on the float's bit pattern throughout, so a NaN keeps its exact bits.
    const JsonNode* node = member(object, key);
    if (!node) return true;
    std::string what = std::string("\"") + key + "\"";
    std::string why;
    std::optional<uint32_t> bits;
    if (node->type == Type::Number) {
      bits = parseFloatText(node->text, &why);
      if (!bits) return fail(node->offset, what + " is " + node->text + ", " + why);
    } else if (node->type == Type::String) {
      bits = parseFloatText(node->text, &why);
      // Each value has one accepted form: the string "1.5" parses well but is still refused,
      // because 1.5 can be written as a number.
      if (bits && isFiniteBits(*bits))
        return fail(node->offset,
                    what + ": a finite value is written as a number, not as the string \"" +
                        node->text + "\"");
      if (!bits)
        return fail(node->offset, what + " is \"" + node->text +
                                      "\", not a float: write a number, \"inf\", \"-inf\" or "
                                      "\"nan:0x\" and 8 hex digits");
    } else {
      return fail(
          node->offset,
          what + " must be a number or one of the strings \"inf\", \"-inf\", \"nan:0x...\", not " +
              typeName(node->type));
    }
    *out = *bits;
    return true;
  }

  // Texts are byte strings: JSON gives code points, and each must be one
  // byte, U+0001 to U+00FF.
  bool bytesOf(const JsonNode& node, const std::string& what, std::string* out) {
    if (!expectType(node, Type::String, what)) return false;
    out->clear();
    const std::string& s = node.text;
    // Undoes UTF-8 for code points up to U+00FF. U+00E9 arrives as the bytes c3 a9: the low two
    // bits of c3 give 0xc0, the low six of a9 give 0x29, and together they make the single byte
    // 0xe9.
    for (size_t i = 0; i < s.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(s[i]);
      if (c == 0) return fail(node.offset, what + " holds a NUL character");
      if (c < 0x80) {
        out->push_back(static_cast<char>(c));
      } else if ((c == 0xc2 || c == 0xc3) && i + 1 < s.size()) {
        // The ++i takes the second byte of the pair, so that the loop does not meet it again as a
        // character of its own.
        out->push_back(
            static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(s[++i]) & 0x3f)));
      } else {
        return fail(node.offset, what + " holds a character above U+00FF; texts are bytes");
      }
    }
    return true;
  }

  // Checks the root's keys, then the format tag, then the contents. Entities are read before the
  // selection, which is checked against their ids.
  bool drawing(const JsonNode& root, DrawingFile* out) {
    if (!expectType(root, Type::Object, "a drawing")) return false;
    if (!checkKeys(
            root,
            {"format", "header", "nextLayerNr", "layers", "entities", "variables", "selection"},
            "the drawing"))
      return false;
    const JsonNode* format = member(root, "format");
    if (!format)
      return fail(root.offset, std::string("not a drawing: no \"format\": \"") + kFormat + "\"");
    if (!expectType(*format, Type::String, "\"format\"")) return false;
    if (format->text != kFormat)
      return fail(format->offset,
                  "\"format\" is \"" + format->text + "\", expected \"" + kFormat + "\"");

    // Filled aside and copied to *out at the very end, so a refused drawing leaves the caller's
    // object as it was.
    DrawingFile d;
    if (const JsonNode* header = member(root, "header")) {
      if (!expectType(*header, Type::Object, "\"header\"")) return false;
      if (!checkKeys(*header, {"curColor", "curLayer", "inchesPerUnit"}, "the header"))
        return false;
      if (!integerField(*header, "curColor", kI16, &d.curColor)) return false;
      if (!integerField(*header, "curLayer", kI16, &d.curLayer)) return false;
      if (!floatField(*header, "inchesPerUnit", &d.inchesPerUnitBits)) return false;
    }
    if (!integerField(root, "nextLayerNr", kI16, &d.nextLayerNr)) return false;
    if (const JsonNode* layers = member(root, "layers")) {
      if (!expectType(*layers, Type::Array, "\"layers\"")) return false;
      for (const JsonNode& item : layers->items)
        if (!layer(item, &d)) return false;
    }
    // Declared outside the block below because the selection needs it too. In a drawing without
    // "entities" it stays empty, and every selected id is refused.
    std::set<standin::EntityId> ids;
    if (const JsonNode* entities = member(root, "entities")) {
      if (!expectType(*entities, Type::Array, "\"entities\"")) return false;
      for (const JsonNode& item : entities->items)
        if (!entity(item, &ids, &d)) return false;
    }
    if (const JsonNode* variables = member(root, "variables")) {
      if (!expectType(*variables, Type::Object, "\"variables\"")) return false;
      std::set<std::string> seen;
      for (const JsonMember& m : variables->members) {
        std::string name, value;
        // A key is no node of the tree, so one is made up for it. That lets bytesOf check names by
        // the same rules as values, with faults placed at the key.
        JsonNode keyNode;
        keyNode.type = Type::String;
        keyNode.offset = m.keyOffset;
        keyNode.text = m.key;
        if (!bytesOf(keyNode, "a variable name", &name)) return false;
        if (name.empty()) return fail(m.keyOffset, "a variable name is empty");
        // Compares the decoded bytes, the form in which names become keys of d.variables; without
        // this the later of two equal names would replace the earlier.
        if (!seen.insert(name).second)
          return fail(m.keyOffset, "variable \"" + m.key + "\" given twice");
        if (!bytesOf(m.value, "variable \"" + m.key + "\"", &value)) return false;
        d.variables[name] = value;
      }
    }
    if (const JsonNode* selection = member(root, "selection")) {
      if (!expectType(*selection, Type::Array, "\"selection\"")) return false;
      std::set<standin::EntityId> selected;
      for (const JsonNode& item : selection->items) {
        int64_t id = 0;
        if (!integer(item, "a selected id", kId, &id)) return false;
        // The id has passed the kId range, so the cast keeps its value.
        if (!ids.count(static_cast<standin::EntityId>(id)))
          return fail(item.offset, "selected id " + item.text + " is no entity of the drawing");
        if (!selected.insert(static_cast<standin::EntityId>(id)).second)
          return fail(item.offset, "id " + item.text + " selected twice");
        d.selection.push_back(static_cast<standin::EntityId>(id));
      }
    }
    *out = d;
    return true;
  }

  // Appends one record to d->layers once the whole layer has passed, in file order. "name" and
  // "number" are required; "flags" may be left out.
  bool layer(const JsonNode& item, DrawingFile* d) {
    if (!expectType(item, Type::Object, "a layer")) return false;
    if (!checkKeys(item, {"name", "number", "flags"}, "a layer")) return false;
    standin::LayerSpec record;
    const JsonNode* name = member(item, "name");
    const JsonNode* number = member(item, "number");
    if (!name) return fail(item.offset, "a layer without \"name\"");
    if (!number) return fail(item.offset, "a layer without \"number\"");
    if (!bytesOf(*name, "\"name\"", &record.name)) return false;
    // integerField would accept a missing key, which is why "number" was looked up and tested
    // above.
    if (!integerField(item, "number", kI16, &record.number)) return false;
    if (!integerField(item, "flags", kU16, &record.flags)) return false;
    d->layers.push_back(record);
    return true;
  }

  // `ids` is shared by all entities of the drawing, so a repeated id is found however far apart
  // the two stand. Only "id" is required; the other fields keep the defaults of EntityFields.
  bool entity(const JsonNode& item, std::set<standin::EntityId>* ids, DrawingFile* d) {
    if (!expectType(item, Type::Object, "an entity")) return false;
    if (!checkKeys(item,
                   {"id", "type", "color", "layer", "lineStyle", "fillStyle", "lineWidth", "font",
                    "stretch"},
                   "an entity"))
      return false;
    const JsonNode* idNode = member(item, "id");
    if (!idNode) return fail(item.offset, "an entity without \"id\"");
    int64_t id = 0;
    if (!integer(*idNode, "\"id\"", kId, &id)) return false;
    if (!ids->insert(static_cast<standin::EntityId>(id)).second)
      return fail(idNode->offset, "entity id " + idNode->text + " given twice");
    standin::EntityFields f;
    if (!integerField(item, "type", kU8, &f.type)) return false;
    if (!integerField(item, "color", kU8, &f.color)) return false;
    if (!integerField(item, "layer", kI16, &f.layer)) return false;
    if (!integerField(item, "lineStyle", kI16, &f.lineStyle)) return false;
    if (!integerField(item, "fillStyle", kI16, &f.fillStyle)) return false;
    if (!floatField(item, "lineWidth", &f.lineWidthBits)) return false;
    if (!integerField(item, "font", kU16, &f.font)) return false;
    if (!floatField(item, "stretch", &f.stretchBits)) return false;
    // Appending keeps the order of the file, which is the drawing order.
    d->entities.emplace_back(static_cast<standin::EntityId>(id), f);
    return true;
  }

  // References, not copies: the text and the file name must outlive the Reader.
  const std::string& text_;
  const std::string& fileName_;
  std::string error_;
};

// Yields pure ASCII whatever the bytes are, the counterpart of Reader::bytesOf.
std::string quoted(const std::string& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c >= 0x7f) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

// Puts inf, -inf and NaN in quotes, since JSON has no number for them; floatField expects just
// this split.
std::string floatJson(uint32_t bits) {
  std::string text = formatFloatBits(bits);
  return isFiniteBits(bits) ? text : "\"" + text + "\"";
}

}  // namespace

bool readDrawing(const std::string& text, const std::string& fileName, DrawingFile* out,
                 std::string* error) {
  // The Reader lives only for this call, so its references to `text` and `fileName` hold
  // throughout.
  return Reader(text, fileName).read(out, error);
}

// Writes every key, also those at their default, in a fixed order and layout, so equal drawings
// give equal text.
std::string writeDrawing(const DrawingFile& d) {
  std::string o = "{\n";
  o += "  \"format\": \"" + std::string(kFormat) + "\",\n";
  o += "  \"header\": {\"curColor\": " + std::to_string(d.curColor) +
       ", \"curLayer\": " + std::to_string(d.curLayer) +
       ", \"inchesPerUnit\": " + floatJson(d.inchesPerUnitBits) + "},\n";
  o += "  \"nextLayerNr\": " + std::to_string(d.nextLayerNr) + ",\n";
  o += "  \"layers\": [";
  for (size_t i = 0; i < d.layers.size(); ++i) {
    const standin::LayerSpec& l = d.layers[i];
    // The comma goes before each item but the first, so none is left after the last, which JSON
    // forbids.
    o += i ? ",\n    " : "\n    ";
    o += "{\"name\": " + quoted(l.name) + ", \"number\": " + std::to_string(l.number) +
         ", \"flags\": " + std::to_string(l.flags) + "}";
  }
  // An empty list closes on the line it was opened on, as []; otherwise the bracket gets its own
  // line.
  o += d.layers.empty() ? "],\n" : "\n  ],\n";
  o += "  \"entities\": [";
  for (size_t i = 0; i < d.entities.size(); ++i) {
    const auto& [id, f] = d.entities[i];
    o += i ? ",\n    " : "\n    ";
    o += "{\"id\": " + std::to_string(id) + ", \"type\": " + std::to_string(f.type) +
         ", \"color\": " + std::to_string(f.color) + ", \"layer\": " + std::to_string(f.layer) +
         ", \"lineStyle\": " + std::to_string(f.lineStyle) +
         ", \"fillStyle\": " + std::to_string(f.fillStyle) +
         ", \"lineWidth\": " + floatJson(f.lineWidthBits) +
         ", \"font\": " + std::to_string(f.font) + ", \"stretch\": " + floatJson(f.stretchBits) +
         "}";
  }
  o += d.entities.empty() ? "],\n" : "\n  ],\n";
  o += "  \"variables\": {";
  size_t n = 0;
  // A std::map iterates in key order, so the output does not depend on the order in which
  // variables were set.
  for (const auto& [name, value] : d.variables) {
    o += n++ ? ",\n    " : "\n    ";
    o += quoted(name) + ": " + quoted(value);
  }
  o += d.variables.empty() ? "},\n" : "\n  },\n";
  o += "  \"selection\": [";
  for (size_t i = 0; i < d.selection.size(); ++i)
    o += (i ? ", " : "") + std::to_string(d.selection[i]);
  o += "]\n}\n";
  return o;
}

DrawingFile captureDrawing(const standin::Host& host) {
  DrawingFile d;
  d.curColor = host.curColor();
  d.curLayer = host.curLayer();
  d.inchesPerUnitBits = host.inchesPerUnitBits();
  d.nextLayerNr = host.nextLayerNr();
  d.layers = host.layers();
  // Keeps the order in which the host lists its entities, and pairs each id with its fields.
  for (standin::EntityId id : host.liveEntities()) d.entities.emplace_back(id, host.fields(id));
  d.variables = host.variables();
  d.selection = host.selection();
  return d;
}

// Entities go in before the selection, so that the ids it names are already in the host.
void applyDrawing(const DrawingFile& d, standin::Host& host) {
  host.setHeaderBits(d.curColor, d.curLayer, d.inchesPerUnitBits);
  host.setLayers(d.layers, d.nextLayerNr);
  for (const auto& [id, f] : d.entities) host.addEntity(id, f);
  host.setSelection(d.selection);
  for (const auto& [name, value] : d.variables) host.setVariable(name, value);
}

}  // namespace orvel_cli
