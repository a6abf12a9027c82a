// The drawing reader at its edges: every integer field at the ends of its
// range and past them, with the 10- and 11-digit numbers that wrap in 32
// bits; and files whose last piece is longer than, as long as and shorter
// than the reader's buffer before it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include "standin/drawing/drawing_file.h"
#include "standin/drawing/entity_fields.h"
#include "standin/drawing/json_piece.h"

namespace {

using standin::cli::DrawingFile;

// A field as a drawing writes it: the text around the number, where the
// value read is found, and its range.
struct IntField {
  const char* name;
  const char* before;
  const char* after;
  std::function<int64_t(const DrawingFile&)> read;
  int64_t min, max;
};

int64_t firstEntity(const DrawingFile& d, const std::function<int64_t(const standin::EntityFields&)>& f) {
  return d.entities.empty() ? -1 : f(d.entities.front().second);
}

const std::string kHead = R"({"format": "orvel-drawing/1", )";

const IntField kIntFields[] = {
    {"id", R"("entities": [{"id": )", "}]}",
     [](const DrawingFile& d) { return d.entities.empty() ? -1 : int64_t{d.entities[0].first}; },
     1, 4294967295LL},
    {"a selected id", R"("entities": [{"id": 1}, {"id": 4294967295}], "selection": [)", "]}",
     [](const DrawingFile& d) { return d.selection.empty() ? -1 : int64_t{d.selection[0]}; },
     1, 4294967295LL},
    {"type", R"("entities": [{"id": 1, "type": )", "}]}",
     [](const DrawingFile& d) { return firstEntity(d, [](auto& f) { return f.type; }); }, 0, 255},
    {"color", R"("entities": [{"id": 1, "color": )", "}]}",
     [](const DrawingFile& d) { return firstEntity(d, [](auto& f) { return f.color; }); }, 0, 255},
    {"layer", R"("entities": [{"id": 1, "layer": )", "}]}",
     [](const DrawingFile& d) { return firstEntity(d, [](auto& f) { return f.layer; }); }, -32768,
     32767},
    {"lineStyle", R"("entities": [{"id": 1, "lineStyle": )", "}]}",
     [](const DrawingFile& d) { return firstEntity(d, [](auto& f) { return f.lineStyle; }); },
     -32768, 32767},
    {"fillStyle", R"("entities": [{"id": 1, "fillStyle": )", "}]}",
     [](const DrawingFile& d) { return firstEntity(d, [](auto& f) { return f.fillStyle; }); },
     -32768, 32767},
    {"font", R"("entities": [{"id": 1, "font": )", "}]}",
     [](const DrawingFile& d) { return firstEntity(d, [](auto& f) { return f.font; }); }, 0,
     65535},
    {"curColor", R"("header": {"curColor": )", "}}", [](const DrawingFile& d) { return d.curColor; },
     -32768, 32767},
    {"curLayer", R"("header": {"curLayer": )", "}}", [](const DrawingFile& d) { return d.curLayer; },
     -32768, 32767},
    {"nextLayerNr", R"("nextLayerNr": )", "}", [](const DrawingFile& d) { return d.nextLayerNr; },
     -32768, 32767},
    {"a layer's number", R"("layers": [{"name": "A", "number": )", ", \"flags\": 0}]}",
     [](const DrawingFile& d) { return d.layers.empty() ? -1 : int64_t{d.layers[0].number}; },
     -32768, 32767},
    {"a layer's flags", R"("layers": [{"name": "A", "number": 2, "flags": )", "}]}",
     [](const DrawingFile& d) { return d.layers.empty() ? -1 : int64_t{d.layers[0].flags}; }, 0,
     65535},
};

// Numbers past every field's range that a sum in 32 bits takes for small
// ones: 2^32 + 1 and 2^32 + 5 (10 digits), and of 11 digits.
const char* const kWrapping[] = {"4294967297",  "4294967301",  "-4294967295", "-4294967301",
                                 "10000000001", "42949672961", "-10000000001"};

// Every integer field of an entity has its row in the table above.
TEST(DrawingReader, TheTableOfEdgesHasEveryIntegerField) {
  for (standin::cli::Field field : standin::cli::kAllFields) {
    if (standin::cli::isFloatField(field)) continue;
    const std::string name = standin::cli::fieldName(field);
    bool found = false;
    for (const IntField& f : kIntFields) found = found || name == f.name;
    EXPECT_TRUE(found) << name << " has no row of edges";
  }
}

TEST(DrawingReader, TakesEachIntegerFieldToTheEndsOfItsRangeAndNoFurther) {
  for (const IntField& f : kIntFields) {
    auto read = [&](const std::string& number, std::string* error) {
      standin::Host host;
      std::string text = kHead + f.before + number + f.after;
      bool ok = standin::cli::readDrawingText(text, "d.json", host, error);
      return ok ? f.read(standin::cli::captureDrawing(host)) : INT64_MIN;
    };
    for (int64_t edge : {f.min, f.max}) {
      std::string error;
      EXPECT_EQ(read(std::to_string(edge), &error), edge) << f.name << " " << edge << ": " << error;
    }
    std::vector<std::string> past = {std::to_string(f.min - 1), std::to_string(f.max + 1)};
    past.insert(past.end(), std::begin(kWrapping), std::end(kWrapping));
    for (const std::string& number : past) {
      std::string error;
      EXPECT_EQ(read(number, &error), INT64_MIN) << f.name << " " << number << " was taken";
      EXPECT_NE(error.find(" is " + number + ", out of range " + std::to_string(f.min) + ".." +
                           std::to_string(f.max)),
                std::string::npos)
          << f.name << " " << number << ": " << error;
    }
  }
}

// A drawing file of exactly `size` bytes with as many entities as fit,
// written without blanks but a few before its last "]}": the bytes that a
// stale buffer would show after the end are never blanks (which would
// only hang the reader) but its start and its entities.
size_t writeDrawingOfSize(const std::string& path, size_t size) {
  const std::string head = R"({"format":"orvel-drawing/1","entities":[)";
  std::string body;
  size_t entities = 0;
  for (;;) {
    std::string next = (entities ? "," : "") + std::string(R"({"id":)") +
                       std::to_string(entities + 1) + R"(,"type":5,"color":2})";
    if (head.size() + body.size() + next.size() + 2 + 40 > size) break;
    body += next;
    ++entities;
  }
  std::string text = head + body;
  text += std::string(size - text.size() - 2, ' ') + "]}";
  std::ofstream(path, std::ios::binary) << text;
  return entities;
}

TEST(DrawingReader, ReadsAFileWhoseLastPieceIsShorterThanTheOneBefore) {
  constexpr size_t kPiece = standin::cli::kJsonPiece;
  // Of this process's own: other builds may run the test at the same time.
  const std::string path =
      ::testing::TempDir() + "drawing_reader_pieces." + std::to_string(getpid()) + ".json";
  for (size_t size : {kPiece - 1, kPiece, kPiece + 1, 2 * kPiece - 1, 2 * kPiece, 2 * kPiece + 1}) {
    size_t entities = writeDrawingOfSize(path, size);
    standin::Host host;
    std::string error;
    EXPECT_TRUE(standin::cli::loadDrawingFile(path, host, &error)) << size << " bytes: " << error;
    EXPECT_EQ(host.liveEntities().size(), entities) << size << " bytes";
  }
  std::remove(path.c_str());
}

}  // namespace
