// SETUNITS and SETPICKA: the drawing unit moves between the header and the
// answer bit for bit, and the pick aperture reaches SetPickA unchanged, or the
// one message of the plug-in where the host lacks it.

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "support/drawing.h"
#include "support/plugin_test.h"
#include "support/requests.h"

namespace {

using namespace orvel_test;

class SettingsTest : public PluginTest {};
ORVEL_BOTH_TIMINGS(SettingsTest);

const char* const kNoSetPickA = "You need to update your CAD_program to use this command";

TEST_P(SettingsTest, SetunitsStoresTheAnswerBitForBit) {
  // 0x7fa00001 is a signalling NaN: a copy through an x87 floating-point register would turn it
  // into 0x7fe00001, so it passes only if the command moves the raw word. Negative zero, both
  // infinities and the smallest denormal are here too.
  const uint32_t values[] = {bitsOf(25.4f), 0x7fa00001u, 0xffc12345u, 0x80000000u,
                             0x7f800000u,   0xff800000u, 0x00000001u, bitsOf(-1.0f)};
  host().setHeaderBits(3, 256, bitsOf(1.0f));
  for (uint32_t v : values) {
    SCOPED_TRACE(v);
    // Taken anew in each pass, since the pass before has already changed the unit. Overwriting
    // four bytes of this copy gives the expected header, so a change to any other byte fails.
    const standin::HeaderBytes header = host().snapshot().header;
    standin::RunReport report = run("SETUNITS", {ans::bits(v)});
    EXPECT_EQ(report.opNames(0),
              (std::vector<std::string>{"GetHeaderAdr", "ReqData", "GetHeaderAdr", "CmdEnd"}));
    EXPECT_EQ(host().inchesPerUnitBits(), v);
    standin::HeaderBytes expected = header;
    std::memcpy(expected.data() + standin::xp::header::kInchesPerUnit, &v, 4);
    EXPECT_TRUE(host().snapshot().header == expected) << "only inchesPerUnit changed";
  }
}

// The prompt shows the variable the answer goes to; each run loads it from
// the header as it stands then, and a cancel writes nothing back.
TEST_P(SettingsTest, SetunitsShowsTheHeadersPresentValueEachRun) {
  const uint32_t values[] = {bitsOf(2.54f), 0x7fa00001u, 0x80000000u, 0xff800000u};
  // This run reveals the address of the answer variable and leaves 4.0 in it, a value not in the
  // list, so a stale variable fails the first pass.
  standin::RunReport answered = run("SETUNITS", {ans::real(4.0f)});
  const uint32_t shown = decode(answered.requests.at(0)).dest;
  for (uint32_t v : values) {
    SCOPED_TRACE(v);
    host().setHeaderBits(3, 256, v);
    const standin::DrawingState before = host().snapshot();
    standin::RunReport report = run("SETUNITS", {ans::cancel()});
    EXPECT_EQ(readAt<uint32_t>(shown), v) << "the value shown is the header's";
    EXPECT_EQ(host().inchesPerUnitBits(), v);
    EXPECT_TRUE(host().snapshot() == before);
    EXPECT_EQ(opsAfterLast(report, "ReqData"), std::vector<std::string>{"CmdEnd"});
  }
}

TEST_P(SettingsTest, SetpickaHandsTheAnswerToSetPickAUnchanged) {
  for (int32_t v : {5, 0, -1, -300, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(v);
    standin::RunReport report = run("SETPICKA", {ans::integer(v)});
    std::vector<standin::TraceCall> set = calls(report, "SetPickA");
    ASSERT_EQ(set.size(), 1u);
    // The trace keeps arguments as unsigned words: -1 is compared as 0xFFFFFFFF.
    EXPECT_EQ(set[0].args, std::vector<uint32_t>{static_cast<uint32_t>(v)});
    EXPECT_EQ(host().pickAperture(), v);
    EXPECT_TRUE(host().messages().empty());
    std::vector<standin::TraceCall> lookup = calls(report, "GetProcAddress");
    ASSERT_EQ(lookup.size(), 1u);
    EXPECT_EQ(lookup[0].args.at(0), addressOf(host().hostModule()));
    // The stdcall decorated name: @4 is the four bytes of its single argument.
    EXPECT_EQ(readUnbounded(lookup[0].args.at(1)), "_SetPickA@4");
  }
}

TEST_P(SettingsTest, SetpickaWithoutSetPickAAsksThenTellsTheUserEveryRun) {
  host().options.hasSetPickA = false;
  for (int run_ = 1; run_ <= 2; ++run_) {
    SCOPED_TRACE(run_);
    standin::RunReport report = run("SETPICKA", {ans::integer(9)});
    std::vector<std::string> after = opsAfterLast(report, "ReqData");
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back(), "CmdEnd");
    EXPECT_EQ(std::count(after.begin(), after.end(), "ErrorBox"), 1)
        << "the message comes after the answer";
    // Messages accumulate over runs: one copy after the first, two after the second.
    EXPECT_EQ(host().messages(), std::vector<std::string>(run_, kNoSetPickA));
    EXPECT_EQ(report.count("SetPickA"), 0u);
    EXPECT_EQ(host().pickAperture(), 0);
  }
  // The operation is looked up at every run, not remembered from the last.
  host().options.hasSetPickA = true;
  run("SETPICKA", {ans::integer(9)});
  EXPECT_EQ(host().pickAperture(), 9);
  // Still two: the run that found the operation added no message.
  EXPECT_EQ(host().messages().size(), 2u);
}

TEST_P(SettingsTest, SetpickaCancelledLooksNothingUp) {
  for (bool has : {true, false}) {
    SCOPED_TRACE(has);
    host().options.hasSetPickA = has;
    standin::RunReport report = run("SETPICKA", {ans::cancel()});
    EXPECT_EQ(report.opNames(), (std::vector<std::string>{"ReqData", "CmdEnd"}));
    EXPECT_EQ(report.systemCalls(), std::vector<std::string>{}) << "no GetProcAddress";
    EXPECT_TRUE(host().messages().empty());
    EXPECT_EQ(host().pickAperture(), 0);
  }
}

}  // namespace
