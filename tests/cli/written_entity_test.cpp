// The drawing reader's direct path for entities in the writer's own layout
// against the JSON reader alone: for every text, both give the same drawing
// or the same message at the same place. The texts are a written drawing
// with one byte deleted, replaced or inserted at every place of the entities
// the direct path reads, and a file whose entities cross the reader's
// buffer. And the writer's float texts, each made once.
#include "standin/drawing/written_entity.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "standin/drawing/drawing_file.h"
#include "standin/drawing/float_text.h"

namespace {

using standin::cli::EntityReading;

class StringSink : public standin::cli::TextSink {
 public:
  void write(std::string_view piece) override { text.append(piece); }
  std::string text;
};

// What reading a text gives: the drawing as written again, or the message.
std::string readingOf(std::string_view text, EntityReading reading) {
  standin::Host host;
  std::string error;
  if (!standin::cli::readDrawingText(text, "d.json", host, &error, reading))
    return "error: " + error;
  StringSink out;
  standin::cli::writeDrawing(host, out);
  return out.text;
}

std::string loadingOf(const std::string& path, EntityReading reading) {
  standin::Host host;
  std::string error;
  if (!standin::cli::loadDrawingFile(path, host, &error, reading)) return "error: " + error;
  StringSink out;
  standin::cli::writeDrawing(host, out);
  return out.text;
}

// In the writer's layout: values at the ends of their ranges, floats with an
// exponent, a float as a string (which the direct path leaves to the JSON
// reader), and the last entity after one that is not in the layout.
const std::string kHead =
    "{\n  \"format\": \"orvel-drawing/1\",\n"
    "  \"header\": {\"curColor\": 7, \"curLayer\": 0, \"inchesPerUnit\": 1.0},\n"
    "  \"nextLayerNr\": 256,\n  \"layers\": [],\n  \"entities\": [";
const std::string kEntities[] = {
    "{\"id\": 1, \"type\": 1, \"color\": 3, \"layer\": 0, \"lineStyle\": 0, \"fillStyle\": 0, "
    "\"lineWidth\": 0.5, \"font\": 0, \"stretch\": 1.0}",
    "{\"id\": 4294967295, \"type\": 255, \"color\": 0, \"layer\": -32768, \"lineStyle\": 32767, "
    "\"fillStyle\": -1, \"lineWidth\": 1e-05, \"font\": 65535, \"stretch\": -0.0}",
    "{\"id\": 12, \"type\": 5, \"color\": 10, \"layer\": 300, \"lineStyle\": -7, \"fillStyle\": 2, "
    "\"lineWidth\": 3.4028235e+38, \"font\": 3, \"stretch\": 0.35}",
    "{\"id\": 13, \"type\": 129, \"color\": 1, \"layer\": 1, \"lineStyle\": 0, \"fillStyle\": 0, "
    "\"lineWidth\": \"inf\", \"font\": 0, \"stretch\": 1.25}",
    "{\"id\": 7, \"type\": 17, \"color\": 2, \"layer\": 257, \"lineStyle\": 1, \"fillStyle\": 4, "
    "\"lineWidth\": 0.25, \"font\": 0, \"stretch\": 2.0}",
};
const std::string kTail = "\n  ],\n  \"variables\": {},\n  \"selection\": [12]\n}\n";

std::string drawingText() {
  std::string text = kHead;
  for (size_t i = 0; i < std::size(kEntities); ++i) text += (i ? ",\n    " : "\n    ") + kEntities[i];
  return text + kTail;
}

TEST(WrittenEntity, TheDrawingIsTheWritersOwnLayout) {
  std::string text = drawingText();
  EXPECT_EQ(readingOf(text, EntityReading::Direct), text);
  EXPECT_EQ(readingOf(text, EntityReading::JsonReaderOnly), text);
}

TEST(WrittenEntity, ReadsAWrittenEntityWholeAndNothingCutShort) {
  for (const std::string& entity : kEntities) {
    SCOPED_TRACE(entity);
    bool stringFloat = entity.find("\"inf\"") != std::string::npos;
    standin::EntityId id = 0;
    standin::EntityFields fields;
    const char* end = entity.data() + entity.size();
    const char* after = standin::cli::readWrittenEntity(entity.data(), end, &id, &fields);
    if (stringFloat) {
      EXPECT_EQ(after, nullptr) << "a float as a string is the JSON reader's";
      continue;
    }
    EXPECT_EQ(after, end);
    // What it read is what the JSON reader reads from the same object.
    standin::Host host;
    std::string error;
    ASSERT_TRUE(standin::cli::readDrawingText(kHead + entity + "]}", "d.json",
                                              host, &error, EntityReading::JsonReaderOnly))
        << error;
    EXPECT_TRUE(host.isLive(id));
    EXPECT_EQ(fields, host.fields(id));
    // Cut anywhere, the object is not whole: nothing is read.
    for (size_t n = 0; n < entity.size(); ++n)
      EXPECT_EQ(standin::cli::readWrittenEntity(entity.data(), entity.data() + n, &id, &fields),
                nullptr)
          << "cut to " << n << " bytes";
  }
}

// One byte deleted, replaced or inserted at every place from the end of the
// first entity (where the direct path starts) to the end of the array.
TEST(WrittenEntity, EveryChangedByteReadsAsTheJsonReaderReadsIt) {
  const std::string text = drawingText();
  const size_t from = text.find(kEntities[0]) + kEntities[0].size() - 1;
  const size_t to = text.find(kTail) + 4;
  const std::string bytes = std::string(" 0159-.eE+,:}{\"x\n\t", 18) + std::string(1, '\0');
  size_t direct = 0;
  for (size_t at = from; at < to; ++at) {
    std::string variants[1 + 2 * 19];
    size_t n = 0;
    variants[n++] = text.substr(0, at) + text.substr(at + 1);
    for (char b : bytes) {
      if (b != text[at]) variants[n++] = text.substr(0, at) + b + text.substr(at + 1);
      variants[n++] = text.substr(0, at) + b + text.substr(at);
    }
    for (size_t i = 0; i < n; ++i) {
      std::string expected = readingOf(variants[i], EntityReading::JsonReaderOnly);
      ASSERT_EQ(readingOf(variants[i], EntityReading::Direct), expected)
          << "byte " << at << ", variant " << i << ":\n"
          << variants[i];
      direct += expected.rfind("error: ", 0) != 0;
    }
  }
  EXPECT_GT(direct, 0u) << "no variant read as a drawing";
}

// A file of more than one buffer (256 KiB): entities cut by the buffer's end
// are read by the JSON reader, the next ones straight again; a fault after
// the first buffer is named at the same place.
TEST(WrittenEntity, AFileAcrossBuffersReadsAsTheJsonReaderReadsIt) {
  StringSink written;
  {
    standin::Host host;
    for (int i = 0; i < 4000; ++i) {
      standin::EntityFields f;
      f.color = static_cast<uint8_t>(i % 251);
      f.layer = static_cast<int16_t>(i * 7 - 14000);
      f.lineWidthBits = 0x3e800000u + static_cast<uint32_t>(i) * 4099u;
      host.addEntity(f);
    }
    standin::cli::writeDrawing(host, written);
  }
  std::string dir = ::testing::TempDir();
  std::string path = dir + "/written_entity_test.json";
  auto load = [&](const std::string& text, EntityReading reading) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    std::string result = loadingOf(path, reading);
    std::remove(path.c_str());
    return result;
  };
  EXPECT_EQ(load(written.text, EntityReading::Direct), written.text);
  for (size_t at : {size_t{1} << 18, (size_t{1} << 18) + 60, (size_t{1} << 18) * 2 - 3, size_t{500000}}) {
    ASSERT_LT(at, written.text.size());
    std::string changed = written.text;
    changed.insert(at, "7");
    std::string expected = load(changed, EntityReading::JsonReaderOnly);
    EXPECT_EQ(load(changed, EntityReading::Direct), expected) << "a 7 at byte " << at;
  }
}

}  // namespace

namespace {

// The writer makes each float's text once and keeps it by the float's bits:
// with 700 values in 64 places, each line still has its own value's text.
TEST(WrittenFloats, EachValueHasItsOwnTextHoweverTheyShareTheWritersPlaces) {
  std::string expected;
  StringSink written;
  {
    standin::Host host;
    for (uint32_t i = 0; i < 3000; ++i) {
      standin::EntityFields f;
      f.lineWidthBits = 0x3c000000u + (i % 700) * 0x00012345u;
      f.stretchBits = 0x40000000u + (i * 7 % 700) * 0x00012345u;
      host.addEntity(f);
      expected += ", \"lineWidth\": " + standin::cli::formatFloatBits(f.lineWidthBits) +
                  ", \"font\": 0, \"stretch\": " + standin::cli::formatFloatBits(f.stretchBits) +
                  "}";
    }
    standin::cli::writeDrawing(host, written);
  }
  std::string found;
  for (size_t at = written.text.find(", \"lineWidth\""); at != std::string::npos;
       at = written.text.find(", \"lineWidth\"", at + 1))
    found += written.text.substr(at, written.text.find('}', at) + 1 - at);
  EXPECT_EQ(found, expected);
}

}  // namespace
