// The request protocol across all commands: the bytes of every request, the
// variables and prompt lists that requests share, a cancel at every request,
// and handler and step results passed back to the host.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/drawing.h"
#include "support/plugin_test.h"
#include "support/requests.h"

namespace {

using namespace orvel_test;

class ProtocolTest : public PluginTest {
 protected:
  // A drawing in which every command, run to its end with the answers of
  // chains(), changes something.
  void SetUp() override {
    PluginTest::SetUp();
    EntityFields shaped = line(3, 5, 4, 1);
    EntityFields label = text(3);
    label.color = 3;
    label.fillStyle = 1;
    ids = addEntities(host(), {shaped, label, note(), mpoly(5)});
    host().setLayers({{"A", 300}, {"STANDARD", 1}});
    host().setHeader(2, 1, 1.0f);
  }
  std::vector<EntityId> ids;
};
ORVEL_BOTH_TIMINGS(ProtocolTest);

// A command with one answer for each of its requests, and the replies the
// host gives after the last request (GCOL's colour dialog).
struct Chain {
  std::string command;
  std::vector<Answer> answers;
  std::vector<Answer> after = {};
};

std::vector<Chain> chains(const std::vector<EntityId>& ids) {
  return {
      {"FS2FS", {ans::integer(1), ans::integer(2)}},
      {"FSN2FSN", {ans::integer(1), ans::integer(2)}},
      {"C2LW", {ans::integer(3), ans::real(2.5f)}},
      {"C2LS", {ans::integer(3), ans::integer(6)}},
      {"FS2L", {ans::integer(1), ans::integer(7)}},
      {"ADDLAYER", {ans::text("NEWLAYER")}},
      {"MPOLY2L", {ans::integer(8)}},
      {"LS2LW", {ans::integer(4), ans::real(2.5f)}},
      {"L2LW", {ans::integer(5), ans::real(2.5f)}},
      {"SETUNITS", {ans::real(2.0f)}},
      {"STRFACT", {ans::real(2.0f), ans::select({ids[1]})}},
      {"GVD", {ans::text("V"), ans::integer(2), ans::real(3.5f)}},
      {"GDATE", {ans::text("D")}},
      {"SETPICKA", {ans::integer(7)}},
      {"GCOL", {ans::text("C")}, {ans::color(5)}},
      {"GCOLE", {ans::text("E"), ans::pick(ids[0])}},
  };
}

// The 27 requests. `dest` names the answer variable: requests with the same
// name must share one address, requests with different names must not; ""
// is the selection request's 0. `fmtCode` 0: the prompt has no value.
struct RequestRow {
  std::string command;
  int step;
  std::string prompt;
  int32_t kind;
  uint32_t flags;
  int32_t mode;
  std::string dest;
  uint8_t fmtCode = 0;
};

const std::vector<RequestRow> kRequests = {
    {"FS2FS", 1, "From Fill Style [dialog]: ", 21, 0, 7, "fsFrom"},
    {"FS2FS", 2, "to Fill Style [dialog]: ", 21, 0, 7, "fsTo"},
    {"FSN2FSN", 1, "From Fill Style number: ", 8, 0, 1, "fsFrom"},
    {"FSN2FSN", 2, "to Fill Style number: ", 8, 0, 1, "fsTo"},
    {"C2LW", 1, "Color [dialog]: ", 14, 0, 7, "c2lwColor"},
    {"C2LW", 2, "New line width: ", 9, 0, 7, "newLineWidth"},
    {"C2LS", 1, "Color [dialog]: ", 14, 0, 7, "colorStyleKey"},
    {"C2LS", 2, "New line style [dialog]: ", 16, 0, 7, "newLineStyle"},
    {"FS2L", 1, "From fill style [dialog]: ", 21, 0, 7, "fs2lFillStyle"},
    {"FS2L", 2, "To layer [dialog]: ", 15, 0, 7, "fs2lLayer"},
    {"ADDLAYER", 1, "Layer name: ", 2, 0x80000, 0, "newLayerName"},
    {"MPOLY2L", 1, "Move all MPOLYs to layer [dialog]: ", 15, 0, 7, "mpolyLayer"},
    {"LS2LW", 1, "Line style [dialog]: ", 16, 0, 7, "colorStyleKey"},
    {"LS2LW", 2, "New line width: ", 9, 0, 7, "newLineWidth"},
    {"L2LW", 1, "Layer [dialog]: ", 15, 0, 0, "l2lwLayer"},
    {"L2LW", 2, "New line width: ", 9, 0, 7, "newLineWidth"},
    {"SETUNITS", 1, "Inches per drawing unit [!01]:", 9, 0, 7, "unitsValue", 15},
    {"STRFACT", 1, "Stretch factor [!01]:", 1, 0, 1, "newStretch", 9},
    {"STRFACT", 2, "", 3, 0, 6, ""},
    {"GVD", 1, "Variable: ", 2, 0x1000, 1, "macroVarName"},
    {"GVD", 2, "Decimals:", 8, 0, 1, "gvdDecimals"},
    {"GVD", 3, "Vaule:", 1, 0, 1, "gvdValue"},
    {"GDATE", 1, "Variable: ", 2, 0x1000, 1, "gdateVarName"},
    {"SETPICKA", 1, "Set pick aperture:", 8, 0, 1, "pickAperture"},
    {"GCOL", 1, "Variable:", 2, 0x1000, 1, "macroVarName"},
    {"GCOLE", 1, "Variable:", 2, 0x1000, 1, "macroVarName"},
    {"GCOLE", 2, "Entity:", 4, 0, 6, "gcoleEntity"},
};

// A command without a chain asks nothing: a new command that asks is given
// its chain here, and its rows in kRequests.
TEST_P(ProtocolTest, EveryCommandThatAsksHasItsChain) {
  std::set<std::string> chained;
  for (const Chain& chain : chains(ids)) chained.insert(chain.command);
  for (const std::string& command : host().commandNames()) {
    if (chained.count(command) != 0) continue;
    standin::RunReport report = host().run(command, std::vector<Answer>{});
    EXPECT_TRUE(report.requests.empty()) << command << " asks, but has no chain";
  }
}

std::string key(const std::string& command, int step) {
  return command + "/" + std::to_string(step);
}

TEST_P(ProtocolTest, EveryRequestHasItsBytes) {
  std::map<std::string, standin::RequestSeen> seen;
  for (const Chain& chain : chains(ids)) {
    std::vector<Answer> answers = chain.answers;
    answers.insert(answers.end(), chain.after.begin(), chain.after.end());
    standin::RunReport report = run(chain.command, answers);
    ASSERT_EQ(report.requests.size(), chain.answers.size()) << chain.command;
    for (size_t i = 0; i < report.requests.size(); ++i)
      seen[key(chain.command, int(i) + 1)] = report.requests[i];
  }
  ASSERT_EQ(seen.size(), kRequests.size());

  std::map<std::string, uint32_t> destOf;  // variable name -> address
  std::map<uint32_t, std::string> nameAt;  // address -> variable name
  for (const RequestRow& row : kRequests) {
    const std::string k = key(row.command, row.step);
    SCOPED_TRACE(k);
    ASSERT_EQ(seen.count(k), 1u);
    const standin::RequestSeen& s = seen[k];
    Request r = decode(s);
    EXPECT_EQ(r.size, 49);
    EXPECT_EQ(r.kind, row.kind);
    EXPECT_EQ(r.flags, row.flags);
    EXPECT_EQ(r.tag, 2);
    EXPECT_EQ(r.mode, row.mode);
    EXPECT_TRUE(r.reservedZero);
    EXPECT_NE(r.next, 0u);
    EXPECT_EQ(s.promptText, row.prompt);
    EXPECT_EQ(readText(readAt<uint32_t>(r.prompt), 64), row.prompt)
        << "the list's first word is the text";
    if (row.fmtCode) {
      ASSERT_TRUE(s.arg.has_value());
      EXPECT_EQ(addressOf(s.arg->valueAdr), r.dest) << "the prompt shows the answer's own variable";
      EXPECT_EQ(s.arg->fmtCode, row.fmtCode);
      EXPECT_EQ(s.arg->zero, 0);
      EXPECT_EQ(s.arg->valType, 5);
      EXPECT_EQ(s.arg->decimals, 0xFF);
    } else {
      EXPECT_FALSE(s.arg.has_value());
    }
    if (row.dest.empty()) {
      EXPECT_EQ(r.dest, 0u);
      continue;
    }
    EXPECT_NE(r.dest, 0u);
    if (destOf.count(row.dest)) {
      EXPECT_EQ(r.dest, destOf[row.dest]) << row.dest << " is shared";
    }
    if (nameAt.count(r.dest)) {
      EXPECT_EQ(nameAt[r.dest], row.dest) << "two variables at one address";
    }
    destOf[row.dest] = r.dest;
    nameAt[r.dest] = row.dest;
  }

  auto prompt = [&](const char* command, int step) {
    return decode(seen[key(command, step)]).prompt;
  };
  EXPECT_EQ(prompt("C2LW", 1), prompt("C2LS", 1)) << "one \"Color [dialog]: \" list";
  EXPECT_EQ(prompt("C2LW", 2), prompt("LS2LW", 2)) << "one \"New line width: \" list";
  EXPECT_EQ(prompt("C2LW", 2), prompt("L2LW", 2)) << "one \"New line width: \" list";
  EXPECT_EQ(prompt("GCOL", 1), prompt("GCOLE", 1)) << "one \"Variable:\" list";
  EXPECT_EQ(decode(seen["FS2FS/2"]).next, decode(seen["FSN2FSN/2"]).next)
      << "one final step for both";
  EXPECT_NE(decode(seen["GCOL/1"]).next, decode(seen["GCOLE/1"]).next);
}

// Every handler and step returns the result of its last host call; the
// stand-in checks each of them, and the run returns the CmdEnd's result.
TEST_P(ProtocolTest, ResultsOfTheLastHostCallPassThrough) {
  for (const Chain& chain : chains(ids)) {
    SCOPED_TRACE(chain.command);
    std::vector<Answer> answers = chain.answers;
    answers.insert(answers.end(), chain.after.begin(), chain.after.end());
    standin::RunReport report = run(chain.command, answers);
    ASSERT_FALSE(report.trace.empty());
    std::vector<standin::TraceCall> ends = calls(report, "CmdEnd");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(report.returned, static_cast<int32_t>(ends[0].result));
    EXPECT_EQ(report.trace.back().op, "CmdEnd");
  }
  for (const char* command : {"FIXLAYER", "FONTARIAL", "DELNOTES"}) {
    standin::RunReport report = run(command);
    ASSERT_FALSE(report.trace.empty());
    EXPECT_EQ(report.returned, static_cast<int32_t>(report.trace.back().result)) << command;
  }
}

// A cancel at any request, whatever its non-zero flag, ends the run with
// CmdEnd alone: no later request, and nothing in the drawing, the macro
// variables, the undo steps or the host's settings changes.
TEST_P(ProtocolTest, CancelAtEveryRequestEndsTheRunAndChangesNothing) {
  for (const Chain& chain : chains(ids)) {
    for (size_t at = 0; at < chain.answers.size(); ++at) {
      for (int32_t flag : {1, -1, 0x100}) {
        SCOPED_TRACE(chain.command + " cancelled at request " + std::to_string(at + 1) +
                     " with flag " + std::to_string(flag));
        std::vector<Answer> answers(chain.answers.begin(), chain.answers.begin() + at);
        answers.push_back(ans::cancel(flag));
        const standin::DrawingState before = host().snapshot();
        const auto variables = host().variables();
        const size_t undoSteps = host().undoSteps();
        const size_t messages = host().messages().size();
        const int32_t aperture = host().pickAperture();

        standin::RunReport report = run(chain.command, answers);
        EXPECT_EQ(report.requests.size(), at + 1);
        EXPECT_EQ(opsAfterLast(report, "ReqData"), std::vector<std::string>{"CmdEnd"});
        EXPECT_EQ(report.count("CmdEnd"), 1u);
        EXPECT_EQ(report.systemCalls(), std::vector<std::string>{}) << "no system call either";
        EXPECT_TRUE(host().snapshot() == before) << "the drawing changed";
        EXPECT_EQ(host().variables(), variables);
        EXPECT_EQ(host().undoSteps(), undoSteps);
        EXPECT_EQ(host().messages().size(), messages);
        EXPECT_EQ(host().pickAperture(), aperture);
      }
    }
  }
}

// The host pairs each answer with the request or colour dialog it met,
// and says what became of it; a rule broken by an answer names the same
// entry and request.
TEST_P(ProtocolTest, EachAnswerKnowsTheRequestItMet) {
  using O = standin::AnswerMet::Outcome;
  constexpr size_t kDialog = ~size_t{0};  // the entry met GetColorNr's dialog
  struct Met {
    size_t request;
    O outcome;
  };
  struct Row {
    const char* command;
    std::vector<Answer> answers;
    std::vector<Met> met;
    std::optional<standin::Rule> rule = std::nullopt;  // and its entry: the last
  };
  const Row rows[] = {
      {"GCOL", {ans::text("V"), ans::cancel()}, {{0, O::Taken}, {kDialog, O::Cancelled}}},
      {"GCOL", {ans::text("V"), ans::color(4)}, {{0, O::Taken}, {kDialog, O::Taken}}},
      {"GCOL", {ans::text("V"), ans::text("X")}, {{0, O::Taken}, {kDialog, O::Refused}},
       standin::Rule::AnswerUnsuited},
      {"GCOL", {ans::text("V")}, {{0, O::Taken}, {kDialog, O::Missing}},
       standin::Rule::TooFewAnswers},
      {"C2LW", {ans::integer(3), ans::text("x")}, {{0, O::Taken}, {1, O::Refused}},
       standin::Rule::AnswerUnsuited},
      {"C2LW", {ans::integer(3), Answer::typed("1e99")}, {{0, O::Taken}, {1, O::Refused}},
       standin::Rule::AnswerUnsuited},
      {"C2LW", {ans::cancel()}, {{0, O::Cancelled}}},
      {"GVD", {ans::text("V")}, {{0, O::Taken}, {1, O::Missing}}, standin::Rule::TooFewAnswers},
      {"STRFACT", {ans::real(2.0f), ans::select({ids[1]})}, {{0, O::Taken}, {1, O::Taken}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.command) + " with " + std::to_string(row.answers.size()) +
                 " answers");
    standin::RunReport report = host().run(row.command, row.answers);
    ASSERT_EQ(report.answers.size(), row.met.size());
    for (size_t k = 0; k < row.met.size(); ++k) {
      const standin::AnswerMet& met = report.answers[k];
      EXPECT_EQ(met.colorDialog, row.met[k].request == kDialog) << "entry " << k;
      EXPECT_EQ(met.request, row.met[k].request == kDialog
                                 ? std::nullopt
                                 : std::optional<size_t>(row.met[k].request))
          << "entry " << k;
      EXPECT_EQ(met.outcome, row.met[k].outcome) << "entry " << k;
    }
    if (!row.rule) {
      EXPECT_TRUE(report.ok()) << report.describe();
      continue;
    }
    ASSERT_EQ(report.violations.size(), 1u) << report.describe();
    const standin::Violation& v = report.violations[0];
    EXPECT_EQ(v.rule, *row.rule);
    EXPECT_EQ(v.answer, std::optional<size_t>(row.met.size() - 1));
    EXPECT_EQ(v.request, report.answers.back().request);
  }
}

}  // namespace
