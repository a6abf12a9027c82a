// COMMANDS.txt, the guide in the release package, read as its reader reads
// it and held against the plug-in as this host runs it: the headings against
// the lines of the about entry, each question against the request that the
// plug-in makes (its prompt as the host shows it, and the kind of answer),
// and the text as Notepad shows it (Windows line ends, 78 columns).
// The guide is made from docs/commands.md; this test reads only the text
// that the package carries.

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "standin/platform/windows_path.h"
#include "support/drawing.h"
#include "support/plugin_test.h"
#include "support/requests.h"

namespace {

using namespace orvel_test;
namespace xp = standin::xp;

std::string guideBytes() {
  std::ifstream in(standin::hostPath(ORVEL_COMMANDS_GUIDE), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The guide's lines, each without its CR LF.
std::vector<std::string> guideLines() {
  std::vector<std::string> lines;
  std::string bytes = guideBytes();
  for (size_t at = 0; at < bytes.size();) {
    size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// One question of a section: its prompt in quotes, or none, and the words
// of its answer line.
struct Question {
  bool hasPrompt;
  std::string prompt;
  std::string answer;
};

struct Section {
  std::string heading;
  std::vector<Question> questions;
};

const std::string kRule(78, '-');

std::vector<Section> sections(const std::vector<std::string>& lines) {
  std::vector<Section> found;
  for (size_t i = 0; i + 2 < lines.size(); ++i) {
    if (lines[i] == kRule && lines[i + 2] == kRule) {
      found.push_back({lines[i + 1], {}});
      i += 2;
      continue;
    }
    if (found.empty()) continue;
    const std::string& line = lines[i];
    // "  1. "Color [dialog]: "" or "  2. (no prompt of its own)"
    size_t dot = line.find(". ");
    if (line.rfind("  ", 0) == 0 && dot != std::string::npos && dot > 2 &&
        line.find_first_not_of("0123456789", 2) == dot) {
      std::string rest = line.substr(dot + 2);
      Question q{rest.front() == '"', "", ""};
      if (q.hasPrompt) q.prompt = rest.substr(1, rest.rfind('"') - 1);
      const std::string& next = lines[i + 1];
      const std::string label = "     Answer: ";
      if (next.rfind(label, 0) == 0) q.answer = next.substr(label.size());
      found.back().questions.push_back(q);
    }
  }
  return found;
}

// The guide's words for an answer, and the request kinds that take it. The
// colour dialog that GCOL opens is no request: kinds empty.
struct AnswerWords {
  std::string words;
  std::set<int32_t> kinds;
};
const std::vector<AnswerWords> kAnswers = {
    {"a fill style from the fill style dialog", {xp::kAskFillStyle}},
    {"a colour from the colour dialog", {xp::kAskColor}},
    {"a line style from the line style dialog", {xp::kAskLineStyle}},
    {"a layer from the layer list", {xp::kAskLayer}},
    {"a typed whole number", {xp::kAskInteger}},
    {"a typed number", {xp::kAskReal, xp::kAskDistance}},
    {"a typed name", {xp::kAskText}},
    {"a selection of entities", {xp::kAskSelection}},
    {"one entity, picked in the drawing", {xp::kAskPick}},
    {"the colour dialog, which the command opens itself", {}},
};

const AnswerWords* answerWords(const std::string& line) {
  for (const AnswerWords& a : kAnswers)
    if (line.rfind(a.words, 0) == 0 && line.size() > a.words.size() &&
        std::string(".,:;").find(line[a.words.size()]) != std::string::npos)
      return &a;
  return nullptr;
}

TEST(CommandsGuide, ReadsInNotepad) {
  std::string bytes = guideBytes();
  ASSERT_FALSE(bytes.empty()) << ORVEL_COMMANDS_GUIDE;
  for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1))
    ASSERT_TRUE(at > 0 && bytes[at - 1] == '\r') << "a line end that is not CR LF at byte " << at;
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  int number = 0;
  for (const std::string& line : guideLines()) {
    ++number;
    EXPECT_LE(line.size(), 78u) << "line " << number << ": " << line;
    for (unsigned char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "line " << number << ": " << line;
  }
}

class CommandsGuideTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    prepare();
  }
  // One entity to pick and select, and the unit that the guide's SETUNITS
  // prompt shows: one inch a unit.
  void prepare() {
    picked = addEntities(host(), {line(7)})[0];
    host().setHeader(7, 0, 1.0f);
  }
  EntityId picked = 0;
};
INSTANTIATE_TEST_SUITE_P(Timing, CommandsGuideTest, ::testing::Values(standin::NextTiming::AfterReturn),
                         timingName);

// One section a command, in the order of the about entry, each headed by the
// about entry's own line; then the about entry's section.
TEST_P(CommandsGuideTest, HasASectionForEveryCommandHeadedByItsAboutLine) {
  runAbout();
  std::vector<std::string> messages = host().messages();
  ASSERT_EQ(messages.size(), 1u);
  std::vector<std::string> expected;
  std::istringstream about(messages[0]);
  for (std::string line; std::getline(about, line);)
    if (line.rfind('\t', 0) == 0) expected.push_back(line.substr(1));
  ASSERT_EQ(expected.size(), 19u) << messages[0];
  expected.push_back("about - The ORVEL about entry");

  std::vector<std::string> headings;
  for (const Section& s : sections(guideLines())) headings.push_back(s.heading);
  EXPECT_EQ(headings, expected);
}

// Every question of a command's section is the request the plug-in makes at
// that point, shown as the host shows it and asking for that kind of answer;
// the command asks nothing that its section leaves out.
TEST_P(CommandsGuideTest, EveryQuestionIsTheRequestThePluginMakes) {
  std::vector<Section> all = sections(guideLines());
  ASSERT_EQ(all.size(), 20u);
  for (const Section& section : all) {
    std::string command = section.heading.substr(0, section.heading.find(" - "));
    if (command == "about") {
      EXPECT_TRUE(section.questions.empty());
      continue;
    }
    SCOPED_TRACE(command);
    reload();  // the first run after loading, as the guide's prompts show it
    prepare();
    std::vector<Answer> answers;
    std::vector<const Question*> requested;
    bool opensDialog = false;
    for (const Question& q : section.questions) {
      const AnswerWords* a = answerWords(q.answer);
      ASSERT_NE(a, nullptr) << "an answer the guide does not name: " << q.answer;
      if (a->kinds.empty()) {
        EXPECT_FALSE(q.hasPrompt);
        opensDialog = true;
        answers.push_back(ans::color(5));
        continue;
      }
      requested.push_back(&q);
      switch (*a->kinds.begin()) {
        case xp::kAskText: answers.push_back(ans::text("V")); break;
        case xp::kAskReal: answers.push_back(ans::real(2.0f)); break;
        case xp::kAskSelection: answers.push_back(ans::select({picked})); break;
        case xp::kAskPick: answers.push_back(ans::pick(picked)); break;
        default: answers.push_back(ans::integer(1)); break;
      }
    }
    standin::RunReport report = run(command, answers);
    ASSERT_EQ(report.requests.size(), requested.size());
    for (size_t i = 0; i < requested.size(); ++i) {
      const Question& q = *requested[i];
      const standin::RequestSeen& seen = report.requests[i];
      EXPECT_EQ(q.hasPrompt ? q.prompt : "", seen.shown) << "question " << i + 1;
      EXPECT_EQ(answerWords(q.answer)->kinds.count(decode(seen).kind), 1u)
          << "question " << i + 1 << " (" << q.answer << ") is a request of kind " << decode(seen).kind;
    }
    EXPECT_EQ(report.count("GetColorNr"), opensDialog ? 1u : 0u);
  }
}

}  // namespace
