// diff's recording as a file: every byte of every text, and the numbers at
// their ends, read back as written; and files from anyone (cut short, of the
// wrong types, numbers past their range, nested without end, of another
// version) refused with the place and the reason, never a crash.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "standin/validator/recording.h"

namespace {

using standin::cli::Recording;
using standin::cli::RunEffect;

// Gathers what the writer hands over piece by piece into one string, so a test can compare, cut or
// reread the whole text without a file on disk.
class StringSink : public standin::cli::TextSink {
 public:
  void write(std::string_view piece) override { text.append(piece); }
  std::string text;
};

// Each call starts from an empty sink, so two results can be compared byte for byte.
std::string written(const Recording& r) {
  StringSink sink;
  standin::cli::writeRecording(r, sink);
  return sink.text;
}

// Byte c stands at index c, from NUL through the quote, the backslash and the control bytes to
// 0xFF, and taken together the bytes are not valid UTF-8. The counter is an int because an
// unsigned char would wrap from 255 to 0 and the loop would never end.
std::string allBytes() {
  std::string bytes;
  for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c);
  return bytes;
}

// Everything here must stay within what the reader accepts, or the round trip fails for the wrong
// reason: runs no higher than kMostRuns, a drawing fingerprint of 16 hex digits, no effect of a
// run beyond the recording's runs, and no command given twice for the same run.
Recording awkwardRecording() {
  Recording r;
  // This seed has no exact double: read through one it would become 18446744073709551616, one too
  // many, and the comparison would fail.
  r.seed = UINT64_MAX;
  r.runs = standin::cli::kMostRuns;
  r.drawing = "0123456789abcdef";
  r.source = "r.json";
  RunEffect load{"load and unload", 0, {}, {}};
  // An item with an empty text must come back as an item, not be dropped as if it had never been
  // added.
  load.add("commands", "");
  load.broken.push_back({standin::Rule::NotRegistered, "NotRegistered: at load"});
  RunEffect run{allBytes(), standin::cli::kMostRuns, {allBytes(), "", "\"quoted\" \\"}, {}};
  run.add(allBytes(), allBytes());
  // These three bytes are a UTF-8 byte-order mark. Before the file's first brace it is skipped,
  // but inside a text it is content and must be kept.
  run.add("call 1", "\xEF\xBB\xBF");
  run.broken.push_back({standin::Rule::OneExitCall, allBytes()});
  run.broken.push_back({standin::Rule::UndoRestores, ""});
  r.effects = {load, run, RunEffect{"X", 1, {}, {}}};
  return r;
}

TEST(DiffRecording, ReadsBackWhatItWrote) {
  Recording r = awkwardRecording();
  std::string text = written(r);
  Recording back;
  std::string error;
  // An ASSERT, since after a refused read the comparisons below would only add noise to the
  // message.
  ASSERT_TRUE(standin::cli::readRecordingText(text, "r.json", &back, &error)) << error;
  EXPECT_EQ(back, r);
  // Writing the read recording again must give the same bytes, which also shows that the writer's
  // output depends on the contents and not on how the recording was built.
  EXPECT_EQ(written(back), text);
  // A byte-order mark before it is no fault, as for a drawing.
  ASSERT_TRUE(standin::cli::readRecordingText("\xEF\xBB\xBF" + text, "r.json", &back, &error))
      << error;
}

TEST(DiffRecording, TruncatedAnywhereIsRefusedWithItsPlace) {
  std::string text = written(awkwardRecording());
  // The cuts fall at 0, 7, 14 and so on, so the empty text is among them; the awkward texts put
  // other cuts inside strings and escapes.
  for (size_t length = 0; length < text.size(); length += 7) {
    Recording back;
    std::string error;
    ASSERT_FALSE(standin::cli::readRecordingText(text.substr(0, length), "cut.json", &back, &error))
        << length;
    // "cut.json:" is 9 characters long, so the search starts where the place stands. In
    // "cut.json:1:1: syntax error" the match is at index 12, after line and column; a message
    // without a reason after its place would fail.
    EXPECT_TRUE(error.rfind("cut.json:", 0) == 0 && error.find(": ", 9) != std::string::npos)
        << length << ": " << error;
  }
}

// This head is 30 characters long, so whatever a case appends begins at column 31, and the value
// after "seed": at column 39. Changing these strings shifts the columns expected below.
const std::string kHead = "{\"format\": \"orvel-effects/2\", ";
const std::string kRest = "\"runs\": 6, \"drawing\": \"79db75df38f5d169\", \"effects\": [";
// Ends inside the open effects array after 95 characters, so an appended effect starts at column
// 96. It must be defined after the two strings it joins, as they are initialized in order of
// definition.
const std::string kGood = kHead + "\"seed\": 3, " + kRest;

// The message begins with line and column; the file name is left out here and put before it when
// the test compares.
struct Hostile {
  std::string text;
  std::string message;
};

TEST(DiffRecording, HostileRecordingsAreRefusedWithPlaceAndReason) {
  // Many texts stop right after their fault without closing brackets, so the reader must report
  // the first fault it meets, not the missing end. Columns count from 1. A bad value is placed at
  // the value, an unknown or repeated key at the key, and a missing key at the brace of the object
  // that lacks it. Numbers fail in two ways: 18446744073709551616 is one past the seed's range and
  // is named as such, while 1e400 does not even fit a double and gets another message.
  const Hostile cases[] = {
      // Another kind of file, or another version of this one.
      {"orvel-host effects 1\nseed\t3\n",
       "1:1: a recording in the text form of earlier builds (\"orvel-host effects 1\"); this "
       "build reads \"orvel-effects/2\": record it again"},
      {"{\"format\": \"orvel-effects/1\"}", "1:12: \"format\" is \"orvel-effects/1\", expected "
                                            "\"orvel-effects/2\""},
      {"{\"format\": \"orvel-drawing/1\", \"entities\": []}",
       "1:12: \"format\" is \"orvel-drawing/1\", expected \"orvel-effects/2\""},
      {"{\"seed\": 3, \"format\": \"orvel-effects/2\"}",
       "1:2: not a recording: it does not begin with \"format\": \"orvel-effects/2\""},
      {"{}", "1:1: not a recording: no \"format\": \"orvel-effects/2\""},
      {"", "1:1: syntax error: no JSON value in the file"},
      // Cut short, or more after it.
      {kGood, "1:96: syntax error: a JSON value was expected"},
      {kGood + "]}\n{}", "2:1: syntax error: more text after the recording's closing '}'"},
      {kGood + "]}" + std::string(1, '\0') + "x", "1:98: syntax error: a NUL byte after the recording"},
      {kHead + "\"seed\": 3}", "1:1: the recording names no \"runs\""},
      // The wrong types.
      {kHead + "\"seed\": \"3\"", "1:39: \"seed\" must be a whole number 0..18446744073709551615, not a string"},
      {kHead + "\"seed\": 3, \"runs\": 1.5", "1:50: \"runs\" must be a whole number 1..100000, not 1.5"},
      {kHead + "\"seed\": 3, \"runs\": 6, \"effects\": {}",
       "1:64: \"effects\" must be an array, not an object"},
      {kGood + "3]}", "1:96: an effect must be an object, not a number"},
      {kGood + "{\"command\": \"X\", \"run\": 1, \"script\": \"X 1\"}]}",
       "1:133: \"script\" must be an array, not a string"},
      {kGood + "{\"command\": \"X\", \"run\": 1, \"items\": {\"call 1\": null}}]}",
       "1:143: item \"call 1\" must be a string, not null"},
      {kGood + "{\"command\": \"X\", \"run\": 1, \"broken\": [\"OneExitCall\"]}]}",
       "1:134: a broken rule must be an object, not a string"},
      {kGood + "{\"command\": \"X\", \"run\": 1, \"broken\": [{\"rule\": \"Nope\", \"text\": \"\"}]}]}",
       "1:143: \"Nope\" names no rule of this host"},
      {kGood + "{\"command\": \"X\", \"run\": 1, \"broken\": [{\"rule\": \"OneExitCall\"}]}]}",
       "1:134: a broken rule names its \"rule\" and its \"text\""},
      {kGood + "{\"command\": \"X\", \"items\": {}}]}", "1:96: an effect names its \"command\" and its \"run\""},
      {kHead + "\"seed\": 3, \"runs\": 6, \"drawing\": \"79db\"",
       "1:64: \"drawing\" is \"79db\", not a drawing's fingerprint (16 hex digits)"},
      // Numbers past their range.
      {kHead + "\"seed\": 18446744073709551616",
       "1:39: \"seed\" is 18446744073709551616, out of range 0..18446744073709551615"},
      {kHead + "\"seed\": -1", "1:39: \"seed\" must be a whole number 0..18446744073709551615, not -1"},
      {kHead + "\"seed\": 1.5", "1:39: \"seed\" must be a whole number 0..18446744073709551615, not 1.5"},
      {kHead + "\"seed\": 1e400", "1:39: a number beyond the range of a double"},
      {kHead + "\"seed\": " + std::string(5000, '9'), "1:39: a number beyond the range of a double"},
      {kHead + "\"seed\": 3, \"runs\": 100001", "1:50: \"runs\" is 100001, out of range 1..100000"},
      {kGood + "{\"command\": \"X\", \"run\": 7}]}",
       "1:96: an effect of run 7, beyond the 6 runs of the recording"},
      // Texts that are no bytes, and names given twice.
      {kGood + "{\"command\": \"\xff\"}]}", "1:108: \"command\" is not valid UTF-8 (byte 1)"},
      {kGood + "{\"command\": \"a\\u0100\"}]}",
       "1:108: \"command\" holds a character above U+00FF; texts are bytes"},
      {kGood + "{\"command\": \"X\", \"run\": 1, \"items\": {\"a\": \"\", \"a\": \"\"}}]}",
       "1:142: item \"a\" given twice"},
      {kGood + "{\"command\": \"X\", \"run\": 1}, {\"command\": \"X\", \"run\": 1}]}",
       "1:124: the effect \"X, run 1\" is given twice"},
      {kGood + "{\"command\": \"X\", \"command\": \"Y\"}]}", "1:113: key \"command\" given twice in an effect"},
      {kHead + "\"sneed\": 3", "1:31: unknown key \"sneed\" in the recording"},
      // Nested without end: refused at the first level too deep.
      {std::string(1000000, '['), "1:1: a recording must be an object, not an array"},
      {kGood + "{\"items\": {\"a\": " + std::string(1000000, '{'),
       "1:112: item \"a\" must be a string, not an object"},
      {kGood + "{\"script\": [" + std::string(1000000, '['), "1:108: a script line must be a string, not an array"},
  };
  // EXPECT rather than ASSERT, so one wrong case does not hide those after it.
  for (const Hostile& c : cases) {
    Recording back;
    std::string error;
    EXPECT_FALSE(standin::cli::readRecordingText(c.text, "bad.json", &back, &error))
        << c.message;
    // The whole message is compared, so a change of wording or place in the reader has to be made
    // in the table too.
    EXPECT_EQ(error, "bad.json:" + c.message);
  }
}

}  // namespace
