// GVD, GDATE, GCOL and GCOLE: the text each stores in its macro variable, what
// a cancel or an empty pick leaves alone, and names that reach the limits of
// the name buffers.

#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/drawing.h"
#include "support/plugin_test.h"
#include "support/requests.h"

namespace {

using namespace orvel_test;

class MacrosTest : public PluginTest {};
ORVEL_BOTH_TIMINGS(MacrosTest);

// The calls of a run among `wanted`, in order.
std::vector<std::string> only(const standin::RunReport& report,
                              const std::vector<std::string>& wanted) {
  std::vector<std::string> out;
  for (const std::string& op : report.opNames(0))
    if (std::find(wanted.begin(), wanted.end(), op) != wanted.end()) out.push_back(op);
  return out;
}

TEST_P(MacrosTest, GdateStoresTheUtcDate) {
  struct Row {
    std::string name;
    int year, month, day, hour, minute, offsetMinutes;
    std::string expected;
  };
  const std::vector<Row> rows = {
      {"00:30 on 7 March 2005, two hours ahead of UTC", 2005, 3, 7, 0, 30, 120, "2005-03-06"},
      {"5 January 2006", 2006, 1, 5, 12, 0, 0, "2006-01-05"},
      {"New Year in a zone ahead", 2006, 1, 1, 1, 0, 120, "2005-12-31"},
      {"late evening in a zone behind", 2005, 3, 6, 23, 30, -60, "2005-03-07"},
      {"a three-digit year", 999, 12, 31, 12, 0, 0, "0999-12-31"},
      {"the last four-digit year", 9999, 12, 31, 12, 0, 0, "9999-12-31"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    host().setClockLocal(row.year, row.month, row.day, row.hour, row.minute, row.offsetMinutes);
    standin::RunReport report = run("GDATE", {ans::text("D")});
    EXPECT_EQ(host().variables().at("D"), row.expected);
    EXPECT_EQ(report.count("SetVar"), 1u);
    EXPECT_EQ(report.systemCalls(), (std::vector<std::string>{"GetSystemTime", "wsprintfA"}));
    std::vector<std::string> names = report.opNames(0);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "SetVar");
  }
  host().setClockUtc({2006, 1, 4, 5, 23, 59, 59, 999});
  run("GDATE", {ans::text("U")});
  EXPECT_EQ(host().variables().at("U"), "2006-01-05");
}

TEST_P(MacrosTest, GcolStoresTheChosenColourAndRestoresTheCurrentOne) {
  struct Row {
    int16_t curColor;
    int32_t result;
    std::optional<int16_t> curColorAfter;
    std::string expected;
  };
  const std::vector<Row> rows = {
      {7, 5, std::nullopt, "5"},
      {7, 5, 12, "5"},
      {7, 0, std::nullopt, "0"},
      {7, 256, std::nullopt, "256"},
      {7, INT32_MAX, std::nullopt, "2147483647"},
      {7, -1, 12, "12"},
      {7, -1, -1, "-1"},  // curColor 0xFFFF after the dialog
      {7, INT32_MIN, std::nullopt, "7"},
      {-3, -100, std::nullopt, "-3"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    host().setHeader(row.curColor, 256, 1.0f);
    standin::RunReport report =
        run("GCOL", {ans::text("C"), ans::color(row.result, row.curColorAfter)});
    EXPECT_EQ(host().variables().at("C"), row.expected);
    EXPECT_EQ(host().curColor(), row.curColor);
    EXPECT_EQ(only(report, {"GetHeaderAdr", "GetColorNr", "UpdScreenTools", "SetVar", "CmdEnd"}),
              (std::vector<std::string>{"GetHeaderAdr", "GetColorNr", "UpdScreenTools", "SetVar",
                                        "CmdEnd"}));
    EXPECT_EQ(host().toolsCurColor(), row.curColor) << "the tools refreshed after the write-back";
    EXPECT_TRUE(report.ok()) << report.describe();
  }
}

TEST_P(MacrosTest, GcoleStoresThePickedEntitysColour) {
  for (uint8_t color : {255, 0, 128}) {
    SCOPED_TRACE(int(color));
    EntityId e = host().addEntity(line(color));
    run("GCOLE", {ans::text("E"), ans::pick(e)});
    EXPECT_EQ(host().variables().at("E"), std::to_string(color));
  }
}

TEST_P(MacrosTest, GcoleWithoutAnEntityOrCancelledKeepsTheVariable) {
  host().setVariable("E", "old");
  const EntityId e = host().addEntity(line(9));
  run("GCOLE", {ans::text("E"), ans::pick(e)});
  host().setVariable("E", "old");
  // The cancel first: the pick before it is still in the plug-in's variable.
  for (Answer last : {ans::cancel(), ans::pickNothing()}) {
    standin::RunReport report = run("GCOLE", {ans::text("E"), last});
    EXPECT_EQ(opsAfterLast(report, "ReqData"), std::vector<std::string>{"CmdEnd"});
    EXPECT_EQ(host().variables(), (std::map<std::string, std::string>{{"E", "old"}}));
    EXPECT_EQ(readText(decode(report.requests[0]).dest, 128), "E") << "the name just given stays";
  }
}

// The decimals answer reaches FormSt as its low 8 bits, in an FmtArg of
// format code 9 for a 32-bit float (value type 5) that points at the value
// answered. (The texts are the stand-in's rendering: decimals 0xFF is the
// shortest form.)
TEST_P(MacrosTest, GvdFormatsWithTheLow8BitsOfTheDecimals) {
  struct Row {
    int32_t decimals;
    uint8_t low8;
    std::string text;
  };
  const std::vector<Row> rows = {
      {2, 2, "3.14"},       {258, 2, "3.14"},      {3, 3, "3.142"},         {0, 0, "3"},
      {-1, 255, "3.14159"}, {255, 255, "3.14159"}, {0x1FF, 255, "3.14159"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("decimals " + std::to_string(row.decimals));
    standin::RunReport report =
        run("GVD", {ans::text("V"), ans::integer(row.decimals), ans::real(3.14159f)});
    EXPECT_EQ(host().variables().at("V"), row.text);
    EXPECT_EQ(only(report, {"FormSt", "SetVar", "CmdEnd"}),
              (std::vector<std::string>{"FormSt", "SetVar", "CmdEnd"}));
    ASSERT_EQ(report.formatted.size(), 1u);
    const standin::FormatSeen& f = report.formatted[0];
    EXPECT_EQ(f.text, "!01");
    ASSERT_TRUE(f.arg.has_value());
    EXPECT_EQ(addressOf(f.arg->valueAdr), decode(report.requests.at(2)).dest)
        << "the value answered at \"Vaule:\"";
    EXPECT_EQ(f.arg->fmtCode, 9);
    EXPECT_EQ(f.arg->zero, 0);
    EXPECT_EQ(f.arg->valType, 5);
    EXPECT_EQ(f.arg->decimals, row.low8);
  }
}

TEST_P(MacrosTest, GvdCancelledAtTheValueSetsNothingAndKeepsItsAnswers) {
  standin::RunReport report = run("GVD", {ans::text("N"), ans::integer(4), ans::cancel()});
  EXPECT_TRUE(host().variables().empty());
  EXPECT_EQ(report.count("FormSt"), 0u);
  EXPECT_EQ(readText(decode(report.requests[0]).dest, 128), "N");
  EXPECT_EQ(readAt<int32_t>(decode(report.requests[1]).dest), 4);
}

// GVD, GCOL and GCOLE share one name; GDATE keeps its own.
TEST_P(MacrosTest, GdateKeepsItsOwnVariableName) {
  standin::RunReport gvd = run("GVD", {ans::text("SHARED"), ans::cancel()});
  run("GDATE", {ans::text("DATE")});
  const uint32_t shared = decode(gvd.requests[0]).dest;
  EXPECT_EQ(readText(shared, 128), "SHARED");
  run("GCOL", {ans::text("COL"), ans::cancel()});
  EXPECT_EQ(readText(shared, 128), "COL");
}

// Names at the host's limit, and names that fill the whole 128-byte buffer
// with no NUL: the variable gets the name, or a bounded one, and nothing
// past the buffer is read.
TEST_P(MacrosTest, VariableNamesAtTheBufferLimits) {
  auto answersFor = [](const std::string& command, Answer name,
                       EntityId picked) -> std::vector<Answer> {
    if (command == "GVD") return {name, ans::integer(2), ans::real(1.5f)};
    if (command == "GCOL") return {name, ans::color(5)};
    if (command == "GCOLE") return {name, ans::pick(picked)};
    return {name};
  };
  for (const std::string command : {"GVD", "GDATE", "GCOL", "GCOLE"}) {
    SCOPED_TRACE(command);
    const std::string longest(127, 'V');
    reload();
    run(command, answersFor(command, ans::text(longest), host().addEntity(line(6))));
    EXPECT_EQ(host().variables().count(longest), 1u);

    // Raw bytes as long as the buffer, and far longer: the host writes no
    // more than the buffer holds.
    for (size_t length : {128u, 4096u}) {
      SCOPED_TRACE(std::to_string(length) + " raw bytes");
      reload();
      standin::RunReport report =
          run(command,
              answersFor(command, ans::raw(std::string(length, 'W')), host().addEntity(line(6))));
      ASSERT_EQ(host().variables().size(), 1u);
      const std::string& name = host().variables().begin()->first;
      EXPECT_LE(name.size(), 128u) << "bounded by the buffer";
      EXPECT_EQ(name, std::string(name.size(), 'W'));
      std::vector<standin::TraceCall> setVar = calls(report, "SetVar");
      ASSERT_EQ(setVar.size(), 1u);
      EXPECT_EQ(readUnbounded(setVar[0].args.at(0)), name)
          << "the name handed over ends within its buffer";
    }
  }
}

}  // namespace
