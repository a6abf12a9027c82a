// The answer grammar both ways: every answer the validator makes, and each
// form it does not, written as a script's words reads back to the same
// answer, spanning exactly the words written.
#include "standin/script/answer_words.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "standin/model/request_kinds.h"
#include "standin/script/script_line.h"
#include "standin/validator/check_answers.h"
#include "standin/validator/check_drawing.h"

namespace standin::cli {
namespace {

// Reads `words` as the one answer of a line, or fails the test.
standin::Answer readBack(standin::Host& host, const std::string& words) {
  // The checks are EXPECTs because gtest's ASSERT macros cannot be used in a function that returns
  // a value; the function therefore has to leave by itself where going on would be wrong.
  TokenizedLine line;
  std::string error;
  size_t column = 0;
  EXPECT_TRUE(tokenizeLine(words, &line, &error, &column)) << words << ": " << error;
  EXPECT_FALSE(line.tokens.empty()) << words;
  // Without this return, the calls below would look at token 0 of an empty line.
  if (line.tokens.empty()) return {};
  EXPECT_EQ(answerLength(line.tokens, 0), line.tokens.size()) << words;
  size_t i = 0;
  standin::Answer read;
  try {
    // readAnswer moves i past the words it took, which the check after the try compares with the
    // line's length. A BadLine becomes a test failure here, and the caller gets a default answer.
    read = readAnswer(host, line.tokens, i).answer;
  } catch (const BadLine& bad) {
    ADD_FAILURE() << words << ": " << bad.what;
  }
  EXPECT_EQ(i, line.tokens.size()) << words;
  return read;
}

// Compares field by field so that a failure names the field and the words. A field added to Answer
// needs its own line here, or a difference in it goes unnoticed.
void expectSame(const standin::Answer& a, const standin::Answer& b, const std::string& words) {
  EXPECT_EQ(a.kind, b.kind) << words;
  EXPECT_EQ(a.integer, b.integer) << words;
  EXPECT_EQ(a.realBits, b.realBits) << words;
  EXPECT_EQ(a.text, b.text) << words;
  EXPECT_EQ(a.pick, b.pick) << words;
  EXPECT_EQ(a.selection, b.selection) << words;
  EXPECT_EQ(a.curColorAfter, b.curColorAfter) << words;
}

TEST(AnswerWords, EveryRandomAnswerReadsBackAsWritten) {
  std::vector<int32_t> kinds = {standin::Host::kColorDialog, 0x7fff};  // and one unknown
// Expanded once for each row of the request kinds table, using only the row's code, so a kind
// added there is tested without a change here.
#define STANDIN_KIND_CODE(code, takes, asks, words, name) kinds.push_back(standin::xp::code);
  STANDIN_REQUEST_KINDS(STANDIN_KIND_CODE)
#undef STANDIN_KIND_CODE
  for (bool empty : {false, true}) {
    standin::Host host;
    if (!empty) applyDrawing(generatedDrawing(5), host);
    // Made anew with the same seed for the empty and the filled host, so a failure comes back the
    // same on each run.
    CheckRandom rng(11);
    for (int32_t kind : kinds)
      for (int k = 0; k < 300; ++k) {
        MadeAnswer made = randomAnswer(rng, kind, host);
        expectSame(readBack(host, made.words), made.answer, made.words);
      }
    MadeAnswer cancel = cancelAnswer();
    expectSame(readBack(host, cancel.words), cancel.answer, cancel.words);
  }
}

TEST(AnswerWords, FormsTheValidatorDoesNotMakeReadBackToo) {
  standin::Host host;
  applyDrawing(generatedDrawing(5), host);
  // The next line calls front(), which is undefined on an empty list.
  ASSERT_FALSE(host.liveEntities().empty());
  standin::EntityId first = host.liveEntities().front();
  // These cover the edges: negative codes, the lowest 16-bit layer, quotes and bytes outside
  // ASCII, a tab, a newline and a backslash within a text, and a selection of nothing.
  const std::vector<standin::Answer> answers = {
      standin::Answer::cancel(7),
      standin::Answer::cancel(-1),
      standin::Answer::color(3, 12),
      standin::Answer::color(-1, -32768),
      standin::Answer::rawBytes("a \"b\"\x01\xff"),
      standin::Answer::textValue("tab\there\nand \\"),
      standin::Answer::pickEntity(first),
      standin::Answer::select({first}),
      standin::Answer::select({}),
  };
  for (const standin::Answer& a : answers) {
    std::string words = answerWords(a);
    expectSame(readBack(host, words), a, words);
  }
  // Written as every entity there is, a selection reads back as it.
  std::string all = answerWords(standin::Answer::select(host.liveEntities()), true);
  EXPECT_EQ(all, "select all");
  // The words "select all" hold no ids, so the reader has to take them from the host; the same
  // host must therefore serve for writing and reading.
  expectSame(readBack(host, all), standin::Answer::select(host.liveEntities()), all);
}

TEST(AnswerWords, LengthIsWhatTheReaderTakes) {
  // Within a line of several answers, each answer's span ends where the
  // reader stops.
  standin::Host host;
  applyDrawing(generatedDrawing(5), host);
  std::string id = std::to_string(host.liveEntities().front());
  TokenizedLine line;
  std::string error;
  size_t column = 0;
  ASSERT_TRUE(tokenizeLine("cancel 3 color 2 curColor=4 color 1 pick " + id +
                               " raw \"x\" 5 \"select\" "
                               "cancel select all cancel",
                           &line, &error, &column));
  // The spans add up to the line's 17 tokens. "cancel 3" takes its number, but the cancel before
  // select stands alone; "color 2 curColor=4" takes three words and "color 1" two; the 5 after raw
  // "x" is an answer of its own, and so is the quoted "select", which does not act as the keyword.
  const std::vector<size_t> spans = {2, 3, 2, 2, 2, 1, 1, 1, 2, 1};
  size_t i = 0;
  for (size_t span : spans) {
    ASSERT_LT(i, line.tokens.size());
    EXPECT_EQ(answerLength(line.tokens, i), span) << "at token " << i;
    size_t from = i;
    // The reader itself moves i on, so the next span is checked from where it really stopped, not
    // from where the list says.
    readAnswer(host, line.tokens, i);
    EXPECT_EQ(i - from, span) << "at token " << from;
  }
  EXPECT_EQ(i, line.tokens.size());
}

TEST(AnswerWords, TabOffersTheWordsOfTheAnswersARequestTakes) {
  const struct {
    int32_t kind;
    std::vector<std::string> words;
  } cases[] = {
      {standin::Host::kColorDialog, {"cancel", "color"}},
      {standin::xp::kAskText, {"cancel", "raw"}},
      {standin::xp::kAskSelection, {"all", "cancel", "none", "select"}},
      {standin::xp::kAskPick, {"cancel", "none", "pick"}},
      {standin::xp::kAskLayer, {"cancel"}},
      {standin::xp::kAskDistance, {"cancel"}},
      {0x7fff, {"cancel"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words = offeredAnswerWords(c.kind);
    // Sorted because the order of the offered words does not matter here; the lists above must be
    // written in alphabetical order, and a word offered twice would still fail.
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words, c.words) << "kind " << c.kind;
  }
}

}  // namespace
}  // namespace standin::cli
