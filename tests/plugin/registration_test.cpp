// Registration: what the host finds in the block at load, the name list, the
// handler table and the about entry, and what unloading withdraws.

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/drawing.h"
#include "support/plugin_test.h"
#include "support/requests.h"

namespace {

using namespace orvel_test;

class RegistrationTest : public PluginTest {};
ORVEL_BOTH_TIMINGS(RegistrationTest);

const std::vector<std::string> kNames = {"FS2FS",     "FSN2FSN",  "C2LW",    "C2LS",  "FS2L",
                                         "ADDLAYER",  "FIXLAYER", "MPOLY2L", "LS2LW", "L2LW",
                                         "FONTARIAL", "SETUNITS", "STRFACT", "GVD",   "GDATE",
                                         "DELNOTES",  "SETPICKA", "GCOL",    "GCOLE"};

TEST_P(RegistrationTest, NameListIsEveryNameInOrderEndedByTwoNuls) {
  const standin::xp::RegBlock* block = host().block();
  ASSERT_NE(block, nullptr);
  std::string expected;
  for (const std::string& name : kNames) expected += name + '\0';
  expected += '\0';
  ASSERT_EQ(expected.size(), 133u);
  EXPECT_EQ(std::string(block->cmdNames, 133), expected);
  EXPECT_EQ(host().commandNames(), kNames);
}

TEST_P(RegistrationTest, HandlerTableHasTheAboutEntryAHandlerPerNameAndANullWord) {
  const standin::xp::RegBlock* block = host().block();
  ASSERT_NE(block, nullptr);
  // The about entry, a handler per name, the null word.
  const size_t handlers = kNames.size() + 1;
  std::vector<uint32_t> words(handlers + 1);
  std::memcpy(words.data(), block->cmdProcs, words.size() * 4);
  EXPECT_EQ(words[handlers], 0u);
  for (size_t i = 0; i < handlers; ++i) EXPECT_NE(words[i], 0u) << "entry " << i;
  std::vector<uint32_t> sorted(words.begin(), words.begin() + handlers);
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
      << "every entry its own handler";
}

// The block as built, after attach: only selfModule has changed, and the
// host wrote its module into hostModule.
TEST_P(RegistrationTest, BlockHoldsItsBuiltWordsAndTheInstanceAfterAttach) {
  const standin::xp::RegBlock* block = host().block();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->selfModule, plugin.handle);
  EXPECT_EQ(host().selfModuleAtRegistration(), plugin.handle) << "written before XPRegCmd";
  EXPECT_TRUE(host().violationsOutsideRuns().empty());
  EXPECT_EQ(block->hostModule, host().hostModule());
  uint32_t words[21];
  std::memcpy(words, block, sizeof words);
  for (int i = 0; i < 21; ++i) {
    SCOPED_TRACE("word " + std::to_string(i));
    switch (i) {
      case 1:
        EXPECT_EQ(words[i], addressOf(block->cmdNames));
        break;
      case 2:
        EXPECT_EQ(words[i], addressOf(block->cmdProcs));
        break;
      case 6:
        EXPECT_EQ(words[i], 0x0000F000u);
        break;
      case 7:
        EXPECT_EQ(words[i], addressOf(plugin.handle));
        break;
      case 8:
      case 11:
        EXPECT_EQ(words[i], 500u);
        break;
      case 14:
        EXPECT_EQ(words[i], addressOf(host().hostModule()));
        break;
      default:
        EXPECT_EQ(words[i], 0u);
    }
  }
}

TEST_P(RegistrationTest, RegistersOnceAtLoadAndWithdrawsTheSameBlockOnceAtUnload) {
  EXPECT_TRUE(host().registered());
  EXPECT_EQ(host().regCalls(), 1);
  EXPECT_EQ(host().unregCalls(), 0);
  const uint32_t block = addressOf(host().block());
  std::vector<standin::TraceCall> regs;
  for (const standin::TraceCall& c : host().trace())
    if (c.op == "XPRegCmd") regs.push_back(c);
  ASSERT_EQ(regs.size(), 1u);
  EXPECT_EQ(regs[0].args, std::vector<uint32_t>{block});

  host().clearTrace();
  unload();
  EXPECT_FALSE(host().registered());
  EXPECT_EQ(host().regCalls(), 1);
  EXPECT_EQ(host().unregCalls(), 1);
  std::vector<std::string> names;
  for (const standin::TraceCall& c : host().trace()) names.push_back(c.op);
  ASSERT_EQ(names, std::vector<std::string>{"XPUnregCmd"});
  EXPECT_EQ(host().trace()[0].args, std::vector<uint32_t>{block});
}

// The operating system calls the entry point for every thread that starts or
// ends in the process (reasons 2 and 3). Only a Windows process does so:
// where threads exist, start one and see that nothing changes. The direct
// calls below cover what it returns, and the other platform.
TEST_P(RegistrationTest, ThreadAttachAndDetachChangeNothing) {
#if !defined(_WIN32)
  GTEST_SKIP() << "no thread reaches the entry point of a shared object";
#elif !defined(_GLIBCXX_HAS_GTHREADS)
  GTEST_SKIP() << "no threads in this build: reasons 2 and 3 cannot be produced";
#else
  standin::xp::RegBlock before;
  std::memcpy(&before, host().block(), sizeof before);
  host().clearTrace();
  std::thread([] {}).join();
  EXPECT_TRUE(host().trace().empty());
  EXPECT_EQ(std::memcmp(&before, host().block(), sizeof before), 0);
  EXPECT_EQ(host().regCalls(), 1);
  EXPECT_EQ(host().unregCalls(), 0);
#endif
}

// Every reason but attach (1) and detach (0) is answered with 1 and nothing
// else: no host call, no word of the registered block changed. The instance
// handed in differs from the loaded one, so a stray write to selfModule shows.
TEST_P(RegistrationTest, OtherReasonsReturnOneAndChangeNothing) {
  for (uint32_t reason : {2u, 3u, 4u, 0xFFFFFFFFu}) {
    SCOPED_TRACE("reason " + std::to_string(reason));
    standin::xp::RegBlock before;
    std::memcpy(&before, host().block(), sizeof before);
    host().clearTrace();
    void* otherInstance = reinterpret_cast<void*>(0x00BADBAD);
    EXPECT_EQ(standin::callEntryPoint(plugin, otherInstance, reason, reinterpret_cast<void*>(1)),
              1);
    EXPECT_TRUE(host().trace().empty());
    EXPECT_EQ(host().regCalls(), 1);
    EXPECT_EQ(host().unregCalls(), 0);
    EXPECT_TRUE(host().registered());
    EXPECT_EQ(std::memcmp(&before, host().block(), sizeof before), 0);
  }
  EXPECT_TRUE(host().violationsOutsideRuns().empty());
}

// The entry point reports success whatever the host answers to XPRegCmd and
// XPUnregCmd. The answer is set before the load: on Windows the system calls
// the entry point inside LoadLibraryA, which fails if attach returns 0.
TEST_P(RegistrationTest, AttachAndDetachReturnOneWhateverTheHostAnswers) {
  for (int32_t answer : {0, -1}) {
    SCOPED_TRACE("XPRegCmd and XPUnregCmd return " + std::to_string(answer));
    unload();
    host().options.regResult = answer;
    std::string error;
    plugin = standin::loadPlugin(standin::defaultPluginPath(), &error);
    ASSERT_TRUE(plugin.ok()) << error;
    ASSERT_TRUE(host().registered());
    host().clearTrace();
    EXPECT_EQ(standin::callEntryPoint(plugin, plugin.handle, 0, nullptr), 1) << "detach";
    EXPECT_EQ(standin::callEntryPoint(plugin, plugin.handle, 1, nullptr), 1) << "attach";
    ASSERT_EQ(host().trace().size(), 2u);
    EXPECT_EQ(static_cast<int32_t>(host().trace()[0].result), answer);
    EXPECT_EQ(static_cast<int32_t>(host().trace()[1].result), answer);
    EXPECT_TRUE(host().registered());
  }
  EXPECT_TRUE(host().violationsOutsideRuns().empty());
}

// A direct attach with another instance stores that instance and registers
// the same block again. Detach comes first, so that the host sees a proper
// withdraw-and-register cycle, and the loaded instance is put back at the end.
TEST_P(RegistrationTest, DirectAttachStoresItsInstanceAndRegistersTheSameBlock) {
  auto* block = const_cast<standin::xp::RegBlock*>(host().block());
  ASSERT_NE(block, nullptr);
  void* otherInstance = reinterpret_cast<void*>(0x12340000);
  ASSERT_NE(otherInstance, plugin.handle);
  host().clearTrace();
  EXPECT_EQ(standin::callEntryPoint(plugin, plugin.handle, 0, nullptr), 1);
  EXPECT_FALSE(host().registered());
  EXPECT_EQ(block->selfModule, plugin.handle) << "detach keeps selfModule";
  EXPECT_EQ(standin::callEntryPoint(plugin, otherInstance, 1, nullptr), 1);
  EXPECT_EQ(host().selfModuleAtRegistration(), otherInstance) << "written before XPRegCmd";
  EXPECT_EQ(host().block(), block);
  EXPECT_EQ(block->selfModule, otherInstance);
  EXPECT_EQ(host().regCalls(), 2);
  EXPECT_EQ(host().unregCalls(), 1);
  std::vector<std::string> names;
  for (const standin::TraceCall& c : host().trace()) {
    names.push_back(c.op);
    EXPECT_EQ(c.args, std::vector<uint32_t>{addressOf(block)}) << c.op;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"XPUnregCmd", "XPRegCmd"}));

  EXPECT_EQ(standin::callEntryPoint(plugin, plugin.handle, 0, nullptr), 1);
  EXPECT_EQ(standin::callEntryPoint(plugin, plugin.handle, 1, nullptr), 1);
  EXPECT_EQ(block->selfModule, plugin.handle);
  EXPECT_TRUE(host().violationsOutsideRuns().empty());
}

const std::vector<std::string> kAboutLines = {
    "ORVEL batch edits and macro helpers",
    "for the Draftix and Sketchix CAD programs",
    "by the ORVEL developers",
    "",
    "ORVEL 2.07 commands:",
    "",
    "Requires Draftix or Sketchix version 6.03 or higher",
    "",
    "\tFS2FS - Change Fill Style to Fill Style",
    "\tFSN2FSN - Change Fill Style number to Fill Style number",
    "\tC2LW - Change line width for all entities with a certain color",
    "\tLS2LW - Change line width for all entities with a certain line style",
    "\tL2LW - Change line width for all entities on a layer",
    "\tC2LS - Change line style for all entities with a certain color",
    "\tFS2L - Change layer for all entities with a certain fill style",
    "\tADDLAYER - Add a new (empty) layer",
    "\tFIXLAYER - Rearange all layernumbers",
    "\tMPOLY2L - Move all multipolys to one layer",
    "\tFONTARIAL - Set all texts to the Arial font",
    "\tSETUNITS - Set drawing unit",
    "\tSTRFACT - Set stretch factor",
    "\tGVD - Get value with decimals",
    "\tGDATE - Get todays date",
    "\tDELNOTES - Delete all notes in the drawing",
    "\tSETPICKA - Set pick aperture value",
    "\tGCOL - Macro command to ask for color",
    "\tGCOLE - Macro command to get color for entity",
    "",
    "Free to use and to pass on unchanged.",
    "Use at your own risk: keep a copy of your drawings.",
};

TEST_P(RegistrationTest, AboutEntryShowsTheAboutTextWithOneFormStAndNoRun) {
  ASSERT_EQ(kAboutLines.size(), 30u);
  std::string expected;
  for (size_t i = 0; i < kAboutLines.size(); ++i) expected += (i ? "\n" : "") + kAboutLines[i];

  standin::RunReport report = runAbout();
  EXPECT_EQ(report.opNames(), std::vector<std::string>{"FormSt"});
  ASSERT_EQ(report.trace.size(), 1u);
  EXPECT_EQ(report.trace[0].args.at(1), 3u) << "FormSt's output 3: the host shows the text";
  EXPECT_EQ(report.returned, static_cast<int32_t>(report.trace[0].result));
  ASSERT_EQ(host().messages().size(), 1u);
  EXPECT_EQ(host().messages()[0], expected);
  EXPECT_EQ(expected.back(), '.') << "ends with the notice, no line feed";
}

// Running by name calls the entry of the name's position: each command's
// first host call is the one its handler begins with.
TEST_P(RegistrationTest, EveryNameRunsItsOwnHandler) {
  struct Row {
    std::string name;
    std::string firstOp;
    std::string firstPrompt;  // of the first request, when there is one
  };
  const std::vector<Row> rows = {
      {"FS2FS", "ReqData", "From Fill Style [dialog]: "},
      {"FSN2FSN", "ReqData", "From Fill Style number: "},
      {"C2LW", "ReqData", "Color [dialog]: "},
      {"C2LS", "ReqData", "Color [dialog]: "},
      {"FS2L", "ReqData", "From fill style [dialog]: "},
      {"ADDLAYER", "ReqData", "Layer name: "},
      {"FIXLAYER", "GetIBlk", ""},
      {"MPOLY2L", "ReqData", "Move all MPOLYs to layer [dialog]: "},
      {"LS2LW", "ReqData", "Line style [dialog]: "},
      {"L2LW", "ReqData", "Layer [dialog]: "},
      {"FONTARIAL", "ClearSel", ""},
      {"SETUNITS", "GetHeaderAdr", "Inches per drawing unit [!01]:"},
      {"STRFACT", "ReqData", "Stretch factor [!01]:"},
      {"GVD", "ReqData", "Variable: "},
      {"GDATE", "ReqData", "Variable: "},
      {"DELNOTES", "ClearSel", ""},
      {"SETPICKA", "ReqData", "Set pick aperture:"},
      {"GCOL", "ReqData", "Variable:"},
      {"GCOLE", "ReqData", "Variable:"},
  };
  std::vector<std::string> named;
  for (const Row& row : rows) named.push_back(row.name);
  EXPECT_EQ(named, kNames) << "a row for every command, in registration order";
  host().setLayers({{"STANDARD", 1}});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<Answer> answers;
    if (!row.firstPrompt.empty()) answers.push_back(ans::cancel());
    standin::RunReport report = run(row.name, answers);
    ASSERT_FALSE(report.trace.empty());
    EXPECT_EQ(report.trace[0].op, row.firstOp);
    if (!row.firstPrompt.empty()) {
      ASSERT_FALSE(report.requests.empty());
      EXPECT_EQ(report.requests[0].promptText, row.firstPrompt);
    }
  }
  // GCOL and GCOLE ask the same first question; their runs tell them apart.
  EXPECT_EQ(run("GCOL", {ans::text("V"), ans::color(5)}).count("GetColorNr"), 1u);
  EntityId e = host().addEntity(line(9));
  standin::RunReport gcole = run("GCOLE", {ans::text("W"), ans::pick(e)});
  ASSERT_EQ(gcole.requests.size(), 2u);
  EXPECT_EQ(gcole.requests[1].promptText, "Entity:");
  EXPECT_EQ(gcole.count("GetColorNr"), 0u);
}

}  // namespace
