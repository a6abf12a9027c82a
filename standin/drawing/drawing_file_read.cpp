// Reading a drawing file: a handler of RapidJSON's event reader that follows
// the format's three levels (the drawing; its header, layers, entities,
// variables and selection; one layer or entity) and puts every entity into
// the host as soon as its object closes. An object or array where the format
// has none is refused at its first character, so the reader never goes
// deeper than the format, however deep the file nests.
#include <rapidjson/reader.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <unordered_set>

#include <sys/stat.h>

#include "standin/drawing/drawing_file.h"
#include "standin/drawing/file_io.h"
#include "standin/drawing/float_text.h"
#include "standin/drawing/json_located.h"
#include "standin/drawing/progress_line.h"
#include "standin/drawing/shown_text.h"
#include "standin/drawing/short_decimal.h"
#include "standin/drawing/utf8_bytes.h"
#include "standin/drawing/written_entity.h"

namespace standin::cli {

namespace {

constexpr std::string_view kFormat = kDrawingFormat;

// Both ends belong to the range. 64 bits hold the limits of signed and unsigned fields alike, so
// one comparison serves them all.
struct IntRange {
  int64_t min, max;
};
constexpr IntRange kI16{-32768, 32767};
constexpr IntRange kU16{0, 65535};
constexpr IntRange kId{1, 4294967295LL};

// A value as the reader met it.
using Kind = JsonKind;
using Value = JsonScalar;

// The keys of each object, in the order the writer puts them.
enum RootKey {
  kFormatKey,
  kHeaderKey,
  kNextLayerNrKey,
  kLayersKey,
  kEntitiesKey,
  kVariablesKey,
  kSelectionKey
};
// Kept in the order of RootKey: a key's position here is compared with the enumerators, picks its
// bit in rootSeen_ and indexes this table again for messages. The header and layer tables below
// follow the same rule.
constexpr std::string_view kRootKeys[] = {"format",   "header",    "nextLayerNr", "layers",
                                          "entities", "variables", "selection"};
enum HeaderKey { kCurColorKey, kCurLayerKey, kInchesPerUnitKey };
constexpr std::string_view kHeaderKeys[] = {"curColor", "curLayer", "inchesPerUnit"};
enum LayerKey { kNameKey, kNumberKey, kFlagsKey };
constexpr std::string_view kLayerKeys[] = {"name", "number", "flags"};
// An entity's keys: its id, then its fields (standin/interface/host_records.h).
enum EntityKey {
  kIdKey,
// The enumerators, the key texts and the quoted names all expand the same field list after "id",
// so a field added to the list gets the same index in each of them.
#define STANDIN_ENTITY_KEY(Id, name, member, offset, Storage, kind, initial) k##Id##Key,
  STANDIN_ENTITY_FIELDS(STANDIN_ENTITY_KEY)
#undef STANDIN_ENTITY_KEY
};
constexpr std::string_view kEntityKeys[] = {"id",
#define STANDIN_ENTITY_KEY_TEXT(Id, name, member, offset, Storage, kind, initial) #name,
                                            STANDIN_ENTITY_FIELDS(STANDIN_ENTITY_KEY_TEXT)
#undef STANDIN_ENTITY_KEY_TEXT
};

// As messages name them.
constexpr std::string_view kQuotedEntityKeys[] = {"\"id\"",
#define STANDIN_ENTITY_KEY_QUOTED(Id, name, member, offset, Storage, kind, initial) "\"" #name "\"",
                                                  STANDIN_ENTITY_FIELDS(STANDIN_ENTITY_KEY_QUOTED)
#undef STANDIN_ENTITY_KEY_QUOTED
};

// An integer field's range is its type's.
template <typename T>
constexpr IntRange rangeOf() {
  return {std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
}

template <size_t N>
int keyIndex(const std::string_view (&keys)[N], std::string_view key) {
  // A plain search is enough for such short tables; -1 stands for a key the object does not have.
  for (size_t i = 0; i < N; ++i)
    if (keys[i] == key) return static_cast<int>(i);
  return -1;
}

// A JSON number without fraction or exponent, when it fits 64 bits. The
// reader has checked its syntax: an optional minus, then digits.
std::optional<int64_t> plainInteger(std::string_view text) {
  bool minus = !text.empty() && text[0] == '-';
  std::string_view digits = text.substr(minus ? 1 : 0);
  // Nine digits make at most 999999999, which fits 32 bits without an overflow test.
  if (!digits.empty() && digits.size() <= 9) {
    // Nearly every integer of a drawing: 32-bit arithmetic is enough.
    uint32_t value = 0;
    for (char c : digits) {
      // Unsigned on purpose: a character below '0' wraps to a huge value, so the one test against
      // 9 also catches the '.' of a fraction (46 - 48 becomes 4294967294).
      uint32_t d = static_cast<uint32_t>(c - '0');
      if (d > 9) return std::nullopt;
      value = value * 10 + d;
    }
    return minus ? -int64_t{value} : int64_t{value};
  }
  // Up to 18 digits cannot overflow 64 signed bits, so the loop below needs no test; longer texts
  // go to parseIntegerText, once a fraction or exponent is ruled out.
  if (digits.empty() || digits.size() > 18) {
    if (text.find_first_of(".eE") != std::string_view::npos) return std::nullopt;
    return parseIntegerText(text);
  }
  int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return minus ? -value : value;
}

// A selected id with the place where it stood. Whether it names an entity is known only at the
// end, as the selection may come before the entities in the file, and the fault must still point
// at the id.
struct SelectedId {
  standin::EntityId id;
  uint64_t place;
};

// A state machine over the reader's events. context_ says which object or array is open, key()
// notes which key was met, and scalar() stores the value that follows by the two together.
// Entities enter the host as they close; the header, layers, selection and variables wait in
// members until finish().
class DrawingReader : public LocatedJsonEvents<DrawingReader> {
 public:
  DrawingReader(JsonInput& in, JsonCursor& cursor, const std::string& fileName,
                standin::Host& host, EntityReading reading)
      : LocatedJsonEvents(in, fileName), cursor_(cursor), host_(host), reading_(reading) {}

  bool done() const { return context_ == Context::Done; }

 private:
  friend class LocatedJsonEvents<DrawingReader>;  // hands each event on
  enum class Context {
    Top,
    Root,
    Header,
    Layers,
    Layer,
    Entities,
    Entity,
    Variables,
    Selection,
    Done
  };


  // ---- keys ------------------------------------------------------------------
  template <size_t N>
  bool knownKey(const std::string_view (&keys)[N], std::string_view name, const char* where,
                unsigned* seen, int* index) {
    *index = keyIndex(keys, name);
    // The index is left in the caller's member, where the value event that follows looks up which
    // key it belongs to.
    if (*index < 0) return fail(here(), "unknown key \"" + std::string(name) + "\" in " + where);
    // One bit for each key of the object finds a repeat: with "name" seen the mask is 1, "number"
    // makes it 3, and a second "name" meets its own bit. A table must not have more keys than
    // unsigned has bits.
    unsigned bit = 1u << *index;
    if (*seen & bit)
      return fail(here(), "key \"" + std::string(name) + "\" given twice in " + where);
    *seen |= bit;
    return true;
  }

  bool key(std::string_view name) {
    switch (context_) {
      case Context::Root:
        return knownKey(kRootKeys, name, "the drawing", &rootSeen_, &rootKey_);
      case Context::Header:
        return knownKey(kHeaderKeys, name, "the header", &headerSeen_, &headerKey_);
      case Context::Layer:
        return knownKey(kLayerKeys, name, "a layer", &layerSeen_, &layerKey_);
      case Context::Entity:
        return knownKey(kEntityKeys, name, "an entity", &entitySeen_, &entityKey_);
      case Context::Variables: {
        // The text as the file has it is kept for messages, while variableName_ holds the bytes
        // the host gets. Repeats are looked for among the bytes.
        variableKey_.assign(name);
        if (!bytesOf({Kind::String, name}, "a variable name", &variableName_)) return false;
        if (variableName_.empty()) return fail(here(), "a variable name is empty");
        if (variables_.count(variableName_))
          return fail(here(), "variable \"" + variableKey_ + "\" given twice");
        return true;
      }
      default:
        return false;  // keys come only inside objects
    }
  }

  // ---- containers --------------------------------------------------------------
  bool startObject() {
    switch (context_) {
      case Context::Top:
        // Kept for the one fault that belongs to the whole drawing, a missing "format", which
        // shows only at the closing brace.
        rootPlace_ = here();
        context_ = Context::Root;
        return true;
      case Context::Root:
        if (rootKey_ == kHeaderKey) {
          context_ = Context::Header;
          return true;
        }
        if (rootKey_ == kVariablesKey) {
          context_ = Context::Variables;
          return true;
        }
        break;
      case Context::Layers:
        // A missing key is noticed when the object closes, but reported at its opening brace.
        objectPlace_ = here();
        // Mask and record start afresh, or a layer without "flags" would take over those of the
        // layer before it.
        layerSeen_ = 0;
        layer_ = standin::LayerSpec();
        context_ = Context::Layer;
        return true;
      case Context::Entities:
        objectPlace_ = here();
        entitySeen_ = 0;
        // Fields the entity leaves out keep these initial values.
        fields_ = standin::EntityFields();
        context_ = Context::Entity;
        return true;
      default:
        break;
    }
    // An object the format does have here has returned above. Any other reaches a check for a
    // different kind of value, so scalar() refuses it with the message that fits the place.
    return scalar({Kind::Object, {}});  // refused where it stands
  }

  bool startArray() {
    if (context_ == Context::Root) {
      if (rootKey_ == kLayersKey) return enter(Context::Layers);
      if (rootKey_ == kEntitiesKey) return enter(Context::Entities);
      if (rootKey_ == kSelectionKey) return enter(Context::Selection);
    }
    // The same way out as for objects: no context takes an array at this point, so this ends in a
    // refusal.
    return scalar({Kind::Array, {}});
  }
  bool enter(Context context) {
    context_ = context;
    return true;
  }

  bool endObject() {
    switch (context_) {
      case Context::Root:
        // Set before finish() has checked anything, so done() tells that the drawing's object was
        // closed, not that it was accepted.
        context_ = Context::Done;
        return finish();
      case Context::Header:
      case Context::Variables:
        return enter(Context::Root);
      case Context::Layer:
        // Keys may come in any order, so only the closing brace can show that one is missing.
        // "flags" may be left out.
        if (!(layerSeen_ & (1u << kNameKey))) return fail(objectPlace_, "a layer without \"name\"");
        if (!(layerSeen_ & (1u << kNumberKey)))
          return fail(objectPlace_, "a layer without \"number\"");
        layers_.push_back(std::move(layer_));
        return enter(Context::Layers);
      case Context::Entity:
        if (!(entitySeen_ & (1u << kIdKey))) return fail(objectPlace_, "an entity without \"id\"");
        // Added only now that all its fields are read. A later entity with the same id is caught
        // by isLive.
        host_.addEntity(entityId_, fields_);
        context_ = Context::Entities;
        // The reader has just passed a '}', the one point from which the entities that follow can
        // be taken straight from the buffer.
        if (reading_ == EntityReading::Direct) readWrittenEntities();
        return true;
      default:
        return false;
    }
  }

  // The three arrays of the format all stand directly in the drawing, so closing any of them leads
  // back there.
  bool endArray() { return enter(Context::Root); }

  // The entities that follow in the writer's own layout, each whole in the
  // cursor's buffer, read straight from it as the JSON reader and the
  // checks above would read them, the events they would give counted. The
  // first that is not (or whose id is taken) is left to the JSON reader,
  // with the cursor after the '}' of the last one read, where the JSON
  // reader's own is after an entity.
  void readWrittenEntities() {
    for (;;) {
      // Asked for again on every round, since skipTo has moved the cursor.
      const char* end = cursor_.restEnd();
      const char* p = skipBlanks(cursor_.rest(), end);
      // At a ']' or the end of the buffered text there is nothing to take here. The cursor has not
      // moved, so the JSON reader sees these characters itself.
      if (p == end || *p != ',') return;
      p = skipBlanks(p + 1, end);
      standin::EntityId id = 0;
      standin::EntityFields fields;
      const char* next = readWrittenEntity(p, end, &id, &fields);
      // Leaving a taken id to the JSON reader gives it the ordinary "given twice" message and
      // place. The comma before it is left too, as the reader expects one after an entity.
      if (!next || host_.isLive(id)) return;
      cursor_.skipTo(next);
      // Places are kept as event numbers, so entities skipped without being counted would make
      // every later fault point too early in the file.
      event_ += kWrittenEntityEvents;
      host_.addEntity(id, fields);
    }
  }
  static const char* skipBlanks(const char* p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
    return p;
  }

  // ---- values ------------------------------------------------------------------
  bool scalar(const Value& v) {
    // Gets every value, and also the objects and arrays that startObject and startArray did not
    // take. A case that does not want the kind it is given must therefore fail and never ignore
    // it.
    switch (context_) {
      case Context::Top:
        return fail(here(), std::string("a drawing must be an object, not ") + jsonKindName(v.kind));
      case Context::Root:
        return rootValue(v);
      case Context::Header:
        if (headerKey_ == kCurColorKey) return integer(v, "\"curColor\"", kI16, &curColor_);
        if (headerKey_ == kCurLayerKey) return integer(v, "\"curLayer\"", kI16, &curLayer_);
        // knownKey let only three header keys through, so what is neither of the two above is
        // "inchesPerUnit". The layer's "flags" below are reached in the same way.
        return floatValue(v, "\"inchesPerUnit\"", &inchesPerUnitBits_);
      case Context::Layers:
        return mustBe(v, Kind::Object, "a layer");
      case Context::Layer:
        if (layerKey_ == kNameKey) return bytesOf(v, "\"name\"", &layer_.name);
        if (layerKey_ == kNumberKey) return integer(v, "\"number\"", kI16, &layer_.number);
        return integer(v, "\"flags\"", kU16, &layer_.flags);
      case Context::Entities:
        return mustBe(v, Kind::Object, "an entity");
      case Context::Entity:
        return entityValue(v);
      case Context::Variables: {
        std::string value;
        if (!bytesOf(v, "variable \"" + variableKey_ + "\"", &value)) return false;
        // key() has already refused a repeated name, so emplace finds no older entry that it would
        // silently keep.
        variables_.emplace(std::move(variableName_), std::move(value));
        return true;
      }
      case Context::Selection: {
        int64_t id = 0;
        if (!integer(v, "a selected id", kId, &id)) return false;
        // Only the range is checked here; finish() looks for the entity and for repeats.
        selection_.push_back({static_cast<standin::EntityId>(id), here()});
        return true;
      }
      case Context::Done:
        break;
    }
    return false;
  }

  bool rootValue(const Value& v) {
    switch (rootKey_) {
      case kFormatKey:
        if (!mustBe(v, Kind::String, "\"format\"")) return false;
        if (v.text != kFormat)
          return fail(here(), "\"format\" is \"" + std::string(v.text) + "\", expected \"" +
                                  std::string(kFormat) + "\"");
        return true;
      case kNextLayerNrKey:
        return integer(v, "\"nextLayerNr\"", kI16, &nextLayerNr_);
      // A real object under these keys was taken by startObject, and a real array under the
      // remaining ones by startArray. What gets this far is of the wrong kind, and mustBe words
      // the refusal.
      case kHeaderKey:
      case kVariablesKey:
        return mustBe(v, Kind::Object, "\"" + std::string(kRootKeys[rootKey_]) + "\"");
      default:
        return mustBe(v, Kind::Array, "\"" + std::string(kRootKeys[rootKey_]) + "\"");
    }
  }

  bool entityValue(const Value& v) {
    std::string_view what = kQuotedEntityKeys[entityKey_];
    switch (entityKey_) {
      case kIdKey: {
        int64_t id = 0;
        if (!integer(v, what, kId, &id)) return false;
        entityId_ = static_cast<standin::EntityId>(id);
        // Checked at the id itself, so that the message points there and not at the end of the
        // entity.
        if (host_.isLive(entityId_))
          return fail(here(), "entity id " + std::string(v.text) + " given twice");
        return true;
      }
// Makes one case for each field of the list: the field's kind picks the float or the integer
// reader, and the type of its member sets the range.
#define STANDIN_ENTITY_READ(Id, name, member, offset, Storage, kind, initial) \
  case k##Id##Key:                                                            \
    return field<standin::xp::FieldKind::kind>(v, what, &fields_.member);
        STANDIN_ENTITY_FIELDS(STANDIN_ENTITY_READ)
#undef STANDIN_ENTITY_READ
    }
    return false;
  }

  template <standin::xp::FieldKind kind, typename T>
  bool field(const Value& v, std::string_view what, T* out) {
    // Decided at compile time, as it has to be: floatValue writes to a uint32_t, and a call with a
    // pointer to a narrower member would not compile.
    if constexpr (kind == standin::xp::FieldKind::Float)
      return floatValue(v, what, out);
    else
      return integer(v, what, rangeOf<T>(), out);
  }

  bool mustBe(const Value& v, Kind kind, std::string_view what) {
    if (v.kind == kind) return true;
    return fail(here(),
                std::string(what) + " must be " + jsonKindName(kind) + ", not " + jsonKindName(v.kind));
  }

  // Messages are made only for a fault: this runs for nearly every value.
  template <typename T>
  bool integer(const Value& v, std::string_view what, IntRange range, T* out) {
    // Stays empty for another kind of value and for a number plainInteger cannot take, so one test
    // below covers these and the range. *out is written only on success.
    std::optional<int64_t> value;
    if (v.kind == Kind::Number) value = plainInteger(v.text);
    if (value && *value >= range.min && *value <= range.max) {
      *out = static_cast<T>(*value);
      return true;
    }
    std::string name(what);
    std::string span = std::to_string(range.min) + ".." + std::to_string(range.max);
    if (v.kind != Kind::Number)
      return fail(here(), name + " must be an integer " + span + ", not " + jsonKindName(v.kind));
    // Told apart from a number out of range: 1.0 is refused as no integer although its value is
    // whole, while 40000 for a layer's "number" is out of range -32768..32767.
    if (v.text.find_first_of(".eE") != std::string_view::npos)
      return fail(here(), name + " must be an integer " + span + ", not " + shownNumber(v.text));
    return fail(here(), name + " is " + shownNumber(v.text) + ", out of range " + span);
  }

  // A finite float is a number; inf, -inf and NaN are strings.
  bool floatValue(const Value& v, std::string_view name, uint32_t* out) {
    std::string why;
    std::optional<uint32_t> bits;
    // The quick way for short decimals comes first; what it does not take goes to parseFloatText,
    // which also fills in the reason for a refusal.
    if (v.kind == Kind::Number) bits = shortDecimalBits(v.text);
    if (!bits && (v.kind == Kind::Number || v.kind == Kind::String))
      bits = parseFloatText(v.text, &why);
    // A string counts only when its bits are not finite, so each kind of value has one way to be
    // written: 1.5 passes as a number, and "1.5" goes on to the message about finite values.
    if (bits && (v.kind == Kind::Number || !isFiniteBits(*bits))) {
      *out = *bits;
      return true;
    }
    std::string what(name);
    if (v.kind == Kind::Number) return fail(here(), what + " is " + shownNumber(v.text) + ", " + why);
    if (v.kind == Kind::String && bits)
      return fail(here(), what + ": a finite value is written as a number, not as the string \"" +
                              std::string(v.text) + "\"");
    if (v.kind == Kind::String)
      return fail(here(), what + " is \"" + std::string(v.text) +
                              "\", not a float: write a number, \"inf\", \"-inf\" or "
                              "\"nan:0x\" and 8 hex digits");
    return fail(here(), what +
                            " must be a number or one of the strings \"inf\", \"-inf\", "
                            "\"nan:0x...\", not " +
                            jsonKindName(v.kind));
  }

  // Texts are byte strings: JSON gives code points, as UTF-8, and each must
  // be one byte, U+0001 to U+00FF.
  bool bytesOf(const Value& v, std::string_view what, std::string* out) {
    if (!mustBe(v, Kind::String, what)) return false;
    std::string_view s = v.text;
    if (s.find('\0') != std::string_view::npos)
      return fail(here(), std::string(what) + " holds a NUL character");
    size_t at = 0, characters = 0;
    // The character U+00E9 arrives as the two bytes C3 A9 and leaves as the one byte E9; U+0100 is
    // the first that has no such byte.
    switch (bytesOfUtf8(s, out, &at, &characters)) {
      case Utf8Fault::NotUtf8:
        // The position counts from 0, the message from 1.
        return fail(here(),
                    std::string(what) + " is not valid UTF-8 (byte " + std::to_string(at + 1) + ")");
      case Utf8Fault::AboveFF:
        return fail(here(), std::string(what) + " holds a character above U+00FF; texts are bytes");
      case Utf8Fault::None:
        break;
    }
    return true;
  }

  // The drawing's closing '}': what needs the whole file, then the rest of
  // the host's drawing.
  bool finish() {
    // "format" may stand anywhere in the object, so its absence is certain only here. A wrong one
    // was refused when its value was read.
    if (!(rootSeen_ & (1u << kFormatKey)))
      return fail(rootPlace_, "not a drawing: no \"format\": \"" + std::string(kFormat) + "\"");
    std::unordered_set<standin::EntityId> selected;
    std::vector<standin::EntityId> ids;
    ids.reserve(selection_.size());
    // All entities are in the host by now, wherever the selection stood in the file. For [7, 7]
    // the second insert fails, and the fault points at the second 7. The ids keep the file's
    // order.
    for (const SelectedId& s : selection_) {
      std::string text = std::to_string(s.id);
      if (!host_.isLive(s.id))
        return fail(s.place, "selected id " + text + " is no entity of the drawing");
      if (!selected.insert(s.id).second) return fail(s.place, "id " + text + " selected twice");
      ids.push_back(s.id);
    }
    // Handed over only after the last check. Keys the file left out still hold their starting
    // values, so the host gets the format's defaults for them.
    host_.setHeaderBits(curColor_, curLayer_, inchesPerUnitBits_);
    host_.setLayers(layers_, nextLayerNr_);
    host_.setSelection(ids);
    // The variables go in sorted by name, as the map holds them, and not in the file's order.
    for (const auto& [name, value] : variables_) host_.setVariable(name, value);
    return true;
  }

  JsonCursor& cursor_;
  standin::Host& host_;
  EntityReading reading_;
  Context context_ = Context::Top;
  // Each layer and entity overwrites objectPlace_, which works because neither can hold another
  // object.
  uint64_t rootPlace_ = 0, objectPlace_ = 0;  // the events of their '{'
  // The layer and entity masks are cleared at each '{'. Those of the drawing and the header need
  // no clearing, as each of the two can be opened only once.
  unsigned rootSeen_ = 0, headerSeen_ = 0, layerSeen_ = 0, entitySeen_ = 0;
  int rootKey_ = 0, headerKey_ = 0, layerKey_ = 0, entityKey_ = 0;

  int16_t curColor_ = 0;
  int16_t curLayer_ = 0;
  // These starting values are what a file without the key gets, so they must stay those of
  // DrawingFile.
  uint32_t inchesPerUnitBits_ = kDefaultInchesPerUnitBits;
  int16_t nextLayerNr_ = kDefaultNextLayerNr;
  std::vector<standin::LayerSpec> layers_;
  standin::LayerSpec layer_;
  standin::EntityId entityId_ = 0;
  standin::EntityFields fields_;
  std::string variableKey_, variableName_;
  std::map<std::string, std::string> variables_;
  std::vector<SelectedId> selection_;
};

bool readDrawing(JsonInput& in, const std::string& fileName, standin::Host& host,
                 std::string* error, EntityReading reading) {
  JsonCursor cursor(in);
  // The handler and the reader below must share this one cursor: when the handler skips over
  // entities it has read itself, the reader has to go on behind them.
  DrawingReader handler(in, cursor, fileName, host, reading);
  return readLocatedJson(in, cursor, handler, fileName, "drawing", error);
}

}  // namespace

namespace {
// The bytes a load's progress counts to; 0 when unknown.
uint64_t fileSize(int fd) {
#ifdef _WIN32
  struct _stati64 facts;
  if (_fstati64(fd, &facts) != 0) return 0;
#else
  struct stat facts;
  if (fstat(fd, &facts) != 0) return 0;
#endif
  // An empty file counts as unknown too, and so does anything that reports no size.
  return facts.st_size > 0 ? static_cast<uint64_t>(facts.st_size) : 0;
}
}  // namespace

bool loadDrawingFile(const std::string& path, standin::Host& host, std::string* error,
                     EntityReading reading) {
  if (path == "-") {
    // Standard input is read whole first: a pipe cannot be read twice,
    // and a fault's place is found by reading again.
    std::string text;
    // The text lives until readDrawingText returns, so a second pass for a fault's place can still
    // read it.
    if (!readStandardInput(&text, error)) return false;
    return readDrawingText(text, "<stdin>", host, error, reading);
  }
  InputFile file;
  if (!file.open(path, error)) return false;
  JsonInput in(file.fd());
  // The path is made printable for the progress line only; messages about faults get it as it was
  // given.
  ProgressLine progress("reading " + visibleBytes(path), fileSize(file.fd()));
  in.reportTo(&progress);
  return readDrawing(in, path, host, error, reading);
}

bool readDrawingText(std::string_view text, const std::string& fileName, standin::Host& host,
                     std::string* error, EntityReading reading) {
  // A text already in memory is read without a progress line.
  JsonInput in(text);
  return readDrawing(in, fileName, host, error, reading);
}

}  // namespace standin::cli
