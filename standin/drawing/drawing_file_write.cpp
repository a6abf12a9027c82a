// Writing a drawing file: the canonical text, streamed from the host in
// pieces of about 64 KiB, so that no copy of the drawing or of its text is
// held.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "standin/drawing/drawing_file.h"
#include "standin/drawing/float_text.h"
#include "standin/drawing/json_text.h"
#include "standin/drawing/progress_line.h"

namespace standin::cli {

namespace {

constexpr size_t kPiece = 1 << 16;

class Writer {
 public:
  explicit Writer(TextSink& sink) : sink_(sink) { text_.reserve(kPiece + 512); }
  ~Writer() { flush(); }

  Writer& operator<<(std::string_view s) {
    text_ += s;
    return *this;
  }
  Writer& operator<<(int64_t n) {
    char buffer[24];
    // Every field of a record fits 32 bits, whose conversion needs no
    // 64-bit division in a 32-bit build.
    char* end = n >= INT32_MIN && n <= INT32_MAX
                    ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<int32_t>(n)).ptr
                    : std::to_chars(buffer, buffer + sizeof buffer, n).ptr;
    text_.append(buffer, end);
    return *this;
  }
  // Ends a line of the file; hands a full piece on.
  void endLine(std::string_view s) {
    text_ += s;
    if (text_.size() >= kPiece) flush();
  }
  void flush() {
    if (!text_.empty()) sink_.write(text_);
    text_.clear();
  }

  void quoted(const std::string& bytes) { appendJsonString(text_, bytes); }

  void floatValue(uint32_t bits) {
    if (isFiniteBits(bits)) {
      // formatFloatBits' text, without a string of its own for each value,
      // and made once for each value: a drawing holds few widths and
      // stretches, and to_chars costs some 600 instructions a number.
      FloatText& known = floats_[(bits * 0x9e3779b1u) >> (32 - kFloatTextsLog2)];
      if (known.length == 0 || known.bits != bits) {
        float value;
        std::memcpy(&value, &bits, sizeof value);
        char buffer[48];
        char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        if (std::find_if(buffer, end, [](char c) { return c == '.' || c == 'e'; }) == end) {
          *end++ = '.';
          *end++ = '0';
        }
        size_t length = static_cast<size_t>(end - buffer);
        if (length > sizeof known.text) {  // no float's shortest text is this long
          text_.append(buffer, length);
          return;
        }
        known.bits = bits;
        known.length = static_cast<uint8_t>(length);
        std::memcpy(known.text, buffer, length);
      }
      text_.append(known.text, known.length);
    } else {
      std::string text = formatFloatBits(bits);
      text_ += '"';
      text_ += text;
      text_ += '"';
    }
  }

  template <standin::xp::FieldKind kind, typename T>
  void field(T value) {
    if constexpr (kind == standin::xp::FieldKind::Float)
      floatValue(value);
    else
      *this << int64_t{value};
  }

 private:
  TextSink& sink_;
  std::string text_;
  // The texts of floats written so far, one for each of 64 places chosen by
  // the bits (a text of length 0: none yet).
  static constexpr unsigned kFloatTextsLog2 = 6;
  struct FloatText {
    uint32_t bits = 0;
    uint8_t length = 0;
    char text[27];
  };
  FloatText floats_[1u << kFloatTextsLog2];
};

}  // namespace

void writeDrawing(const standin::Host& host, TextSink& sink, ProgressLine* progress) {
  Writer o(sink);
  o << "{\n  \"format\": \"" << kDrawingFormat << "\",\n";
  o << "  \"header\": {\"curColor\": " << int64_t{host.curColor()}
    << ", \"curLayer\": " << int64_t{host.curLayer()} << ", \"inchesPerUnit\": ";
  o.floatValue(host.inchesPerUnitBits());
  o << "},\n  \"nextLayerNr\": " << int64_t{host.nextLayerNr()} << ",\n";
  o << "  \"layers\": [";
  std::vector<standin::LayerSpec> layers = host.layers();
  for (size_t i = 0; i < layers.size(); ++i) {
    const standin::LayerSpec& l = layers[i];
    o << (i ? ",\n    " : "\n    ") << "{\"name\": ";
    o.quoted(l.name);
    o << ", \"number\": " << int64_t{l.number} << ", \"flags\": " << int64_t{l.flags};
    o.endLine("}");
  }
  o << (layers.empty() ? "],\n" : "\n  ],\n");
  o << "  \"entities\": [";
  size_t written = 0;
  host.forEachEntity([&](standin::EntityId id, const standin::EntityFields& f) {
    if (progress && (written & 4095) == 0) progress->at(written);
    o << (written++ ? ",\n    " : "\n    ") << "{\"id\": " << int64_t{id};
#define STANDIN_ENTITY_WRITE(Id, name, member, offset, Storage, kind, initial) \
  o << ", \"" #name "\": ";                                                    \
  o.field<standin::xp::FieldKind::kind>(f.member);
    STANDIN_ENTITY_FIELDS(STANDIN_ENTITY_WRITE)
#undef STANDIN_ENTITY_WRITE
    o.endLine("}");
  });
  o << (written == 0 ? "],\n" : "\n  ],\n");
  o << "  \"variables\": {";
  size_t n = 0;
  for (const auto& [name, value] : host.variables()) {
    o << (n++ ? ",\n    " : "\n    ");
    o.quoted(name);
    o << ": ";
    o.quoted(value);
    o.endLine("");
  }
  o << (n == 0 ? "},\n" : "\n  },\n");
  o << "  \"selection\": [";
  std::vector<standin::EntityId> selection = host.selection();
  for (size_t i = 0; i < selection.size(); ++i) {
    o << (i ? ", " : "") << int64_t{selection[i]};
    o.endLine("");
  }
  o << "]\n}\n";
}

DrawingFile captureDrawing(const standin::Host& host, bool withEntities, bool withLayers) {
  DrawingFile d;
  d.curColor = host.curColor();
  d.curLayer = host.curLayer();
  d.inchesPerUnitBits = host.inchesPerUnitBits();
  d.nextLayerNr = host.nextLayerNr();
  if (withLayers) d.layers = host.layers();
  // Room for them all at once: grown by doubling, a large drawing's copy
  // would for a while be there twice and a half.
  if (withEntities) d.entities.reserve(host.entityCount());
  if (withEntities)
    host.forEachEntity([&d](standin::EntityId id, const standin::EntityFields& f) {
      d.entities.emplace_back(id, f);
    });
  d.variables = host.variables();
  d.selection = host.selection();
  return d;
}

}  // namespace standin::cli
