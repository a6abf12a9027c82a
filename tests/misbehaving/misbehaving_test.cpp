// Every plug-in rule of the host, each broken by a module built for it: the
// module is loaded, driven as its row says, unloaded, and exactly its rule
// must have fired, with no other, whether in a run or at load and unload.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "standin/cli/host_tool.h"
#include "standin/cli/command_line.h"
#include "standin/host/host.h"
#include "standin/host/loader.h"
#include "standin/script/script_file.h"
#include "standin/script/script_runner.h"

namespace {

using standin::Answer;
using standin::Host;
using standin::Rule;

using Drive = std::function<std::vector<standin::RunReport>(Host&)>;

struct Case {
  const char* module;
  Rule rule;
  Drive drive;
};

Drive command(std::vector<Answer> answers = {},
              standin::NextTiming timing = standin::NextTiming::AfterReturn) {
  return [answers, timing](Host& h) {
    h.options.timing = timing;
    return std::vector<standin::RunReport>{h.run("BREAK", answers)};
  };
}
Drive about() {
  return [](Host& h) { return std::vector<standin::RunReport>{h.runAbout()}; };
}
// Loading and unloading alone.
Drive loadOnly() {
  return [](Host&) { return std::vector<standin::RunReport>{}; };
}
// A run of at most `calls` handler and step calls.
Drive cappedCommand(int calls, std::vector<Answer> answers) {
  return [calls, answers](Host& h) {
    h.options.maxCalls = calls;
    return std::vector<standin::RunReport>{h.run("BREAK", answers)};
  };
}
// Runs twice.
Drive commandTwice(std::vector<Answer> answers) {
  return [answers](Host& h) {
    return std::vector<standin::RunReport>{h.run("BREAK", answers), h.run("BREAK", answers)};
  };
}
// Runs twice, the records moved at the start of each run.
Drive commandTwiceMoving() {
  return [](Host& h) {
    h.options.recordMoves = standin::RecordMoves::BetweenRuns;
    return std::vector<standin::RunReport>{h.run("BREAK"), h.run("BREAK")};
  };
}
// Runs twice, the records moved at the start of each run, the request of
// each run answered with the first entity picked.
Drive pickTwiceMoving() {
  return [](Host& h) {
    h.options.recordMoves = standin::RecordMoves::BetweenRuns;
    const std::vector<Answer> pick = {Answer::pickEntity(h.liveEntities().front())};
    return std::vector<standin::RunReport>{h.run("BREAK", pick), h.run("BREAK", pick)};
  };
}
// Runs, undoes what the run did, runs again.
Drive commandUndoCommand() {
  return [](Host& h) {
    std::vector<standin::RunReport> reports{h.run("BREAK")};
    h.undo();
    reports.push_back(h.run("BREAK"));
    return reports;
  };
}

// Runs and undoes the run: undo must give back the drawing as it was (the
// validator's own check, made here alike).
Drive commandThenUndo() {
  return [](Host& h) {
    standin::DrawingState before = h.snapshot();
    std::vector<standin::RunReport> reports{h.run("BREAK")};
    if (h.undo() && h.snapshot() != before)
      reports.back().violations.push_back({Rule::UndoRestores, "after BREAK"});
    return reports;
  };
}

const std::vector<Answer> kOneNumber = {Answer::typed("5")};

const std::vector<Case> kCases = {
    {"call_outside_run", Rule::CallOutsideRun, loadOnly()},
    {"registration_in_run", Rule::RegistrationInRun, command()},
    {"reg_without_block", Rule::RegWithoutBlock, loadOnly()},
    {"reg_twice", Rule::RegTwice, loadOnly()},
    {"unreg_twice", Rule::UnregWithoutReg, loadOnly()},
    {"unreg_other_block", Rule::UnregOtherBlock, loadOnly()},
    {"never_registers", Rule::NotRegistered, command()},
    {"call_after_cmd_end", Rule::CallAfterCmdEnd, command()},
    {"call_after_request", Rule::CallAfterExit, command(kOneNumber)},
    {"two_requests", Rule::OneExitCall, command(kOneNumber)},
    {"step_without_exit", Rule::OneExitCall, command(kOneNumber)},
    {"returns_other_result", Rule::ReturnsExitResult, command()},
    {"cdecl_step", Rule::Stdcall, command(kOneNumber)},
    {"cdecl_step", Rule::Stdcall, command(kOneNumber, standin::NextTiming::FromInsideReqData)},
    {"step_pops_too_much", Rule::Stdcall, command(kOneNumber)},
    {"step_pops_too_much", Rule::Stdcall,
     command(kOneNumber, standin::NextTiming::FromInsideReqData)},
    {"endless_steps", Rule::RunEnds, cappedCommand(16, std::vector<Answer>(15, Answer::typed("1")))},
    {"about_call_after_formst", Rule::AboutCallAfterFormSt, about()},
    {"about_without_formst", Rule::AboutFormStOnce, about()},
    {"about_returns_other", Rule::AboutReturnsFormSt, about()},
    {"about_cmd_end", Rule::AboutNoRequest, about()},
    {"about_formst_buffer", Rule::AboutFormStShows, about()},
    {"request_null", Rule::ReqDataNeedsRequest, command()},
    {"request_size", Rule::RequestSizeTag, command(kOneNumber)},
    {"request_tag_three", Rule::RequestSizeTag, command(kOneNumber)},
    {"prompt_bad_value_type", Rule::PromptCannotShow, command(kOneNumber)},
    {"selection_with_dest", Rule::SelectionDestZero, command({Answer::select({1})})},
    {"request_without_dest", Rule::RequestWithoutDest, command(kOneNumber)},
    {"request_without_next", Rule::RequestNamesNext, command(kOneNumber)},
    {"formst_without_value", Rule::TextCannotFormat, command()},
    {"formst_without_output", Rule::FormStNeedsOutput, command()},
    {"setvar_without_name", Rule::SetVarNeedsNameValue, command()},
    {"scan_calls_header", Rule::ScanOnlyOps, command()},
    {"nested_scan", Rule::NoNestedScan, command()},
    {"scan_without_proc", Rule::ScanNeedsProc, command()},
    {"scan_first_argument", Rule::ScanFirstArgZero, command()},
    {"scan_returns_one", Rule::ScanReturnsZero, command()},
    {"erase_in_selection_scan", Rule::ScanRecordOnly, command()},
    {"select_own_data", Rule::NotARecord, command()},
    {"select_erased", Rule::ErasedEntity, command()},
    {"select_replaced", Rule::ReplacedRecord, command()},
    {"select_undone_clone", Rule::StaleRecord, commandUndoCommand()},
    {"clone_without_undo", Rule::CloneOutsideUndo, command()},
    {"iblksvc_arguments", Rule::IBlkSvcArgs, command()},
    {"write_outside_field", Rule::HostByteChanged, command()},
    {"write_header_byte", Rule::HostByteChanged, command()},
    {"write_without_redraw", Rule::ScreenStale, command()},
    {"write_kept_record", Rule::KeptRecordWritten, command()},
    {"undo_misses_write", Rule::UndoRestores, commandThenUndo()},
    {"undo_misses_header", Rule::UndoRestores, commandThenUndo()},
    {"undo_misses_layer_table", Rule::UndoRestores, commandThenUndo()},
    {"request_on_stack", Rule::RequestOnStack, command(kOneNumber)},
    {"request_dest_on_stack", Rule::RequestOnStack,
     command({Answer::textValue(std::string(255, 'X'))})},
    {"request_changed_while_held", Rule::RequestUnchanged, command(kOneNumber)},
    {"request_changed_after", Rule::RequestsFixed, command(kOneNumber)},
    {"request_changed_between_runs", Rule::RequestsFixed, commandTwice(kOneNumber)},
    {"never_unregisters", Rule::UnregAtDetach, loadOnly()},
    {"self_module_unset", Rule::SelfModuleAtRegistration, loadOnly()},
    {"self_module_cleared", Rule::SelfModuleKept, loadOnly()},
    {"tools_before_header", Rule::ToolsShowHeader, command()},
    {"header_layer_unshown", Rule::ToolsShowHeader, command()},
    {"self_module_overwritten", Rule::SelfModuleKept, command()},
    {"cancel_asks_again", Rule::CancelEndsRun, command({Answer::cancel(), Answer::cancel()})},
    {"kept_record_redrawn", Rule::StaleRecord, commandTwiceMoving()},
    {"kept_pick_redrawn", Rule::StaleRecord, pickTwiceMoving()},
};

// Plug-in rules that no module can break alone: each is the consequence of
// a break that is reported in its own right (a run without CmdEnd follows
// from a step without exit, a request without next or a run cut off; a
// second CmdEnd is a call after CmdEnd; a step left pending, from a second
// exit call), and is reported only when nothing else explains it.
const std::set<Rule> kConsequences = {Rule::RunEndsWithCmdEnd, Rule::OneCmdEnd,
                                      Rule::NothingPending};

// Rules of the host's process: their modules would take this test's process
// down with them, so they are run through the tool (process_tests.cmake).
const std::set<Rule> kProcessRules = {Rule::ModuleCrashed, Rule::ModuleEndedProcess,
                                      Rule::RunTimedOut};

// A name list that runs to the end of the image: the reading's own table
// makes one (module_block_test.cpp), where the image's end is known.
const std::set<Rule> kReadingEdges = {Rule::NameListEnds};

std::string modulePath(const char* name) {
  return std::string(ORVEL_MISBEHAVING_DIR) + "/" + name + ".so";
}

void fillDrawing(Host& h) {
  standin::EntityFields f;
  for (uint8_t type : {5, 17, 0x81, 1}) {
    f.type = type;
    f.color = static_cast<uint8_t>(type + 1);
    h.addEntity(f);
  }
  h.setLayers({{"MERGE", 0, 0}, {"STANDARD", 1, 0}, {"WALLS", 2, 0}});
  h.setSelection(h.liveEntities());
}

class Misbehaving : public ::testing::TestWithParam<Case> {};

// With every call kept in the trace, the scans' own calls left out (as
// orvel-host runs without --trace), or every call of a run left out (as the
// check runs): the checks are the same.
TEST_P(Misbehaving, ExactlyItsRuleFires) {
  const Case& c = GetParam();
  struct Traced {
    bool scanCalls, runCalls;
    const char* label;
  };
  for (const Traced& traced : {Traced{true, true, ""}, Traced{false, true, " (scan calls untraced)"},
                               Traced{true, false, " (run calls untraced)"}}) {
    std::vector<standin::Violation> seen;
    {
      Host host;
      host.options.traceScanCalls = traced.scanCalls;
      host.options.traceRunCalls = traced.runCalls;
      fillDrawing(host);
      std::string error;
      standin::LoadedPlugin plugin = standin::loadPlugin(modulePath(c.module), &error);
      ASSERT_TRUE(plugin.ok()) << error;
      for (standin::RunReport& r : c.drive(host)) {
        seen.insert(seen.end(), r.violations.begin(), r.violations.end());
        if (!traced.runCalls) {
          EXPECT_TRUE(r.trace.empty()) << "a run's calls were kept";
        }
      }
      standin::unloadPlugin(plugin);
      const auto& outside = host.violationsOutsideRuns();
      seen.insert(seen.end(), outside.begin(), outside.end());
    }
    std::string report;
    std::set<Rule> rules;
    for (const standin::Violation& v : seen) {
      rules.insert(v.rule);
      report +=
          std::string(standin::ruleName(v.rule)) + ": " + v.message() + ": " + v.detail + "\n";
    }
    EXPECT_EQ(rules, std::set<Rule>{c.rule})
        << "expected " << standin::ruleName(c.rule) << traced.label
        << ", saw:\n"
        << report;
  }
}

// Each check of the host at the edge of what it guards: a write to the host
// byte next to each field, a kept record's first and last byte, an entity
// drawn twice, a field stored before EUndraw, a host byte of a record the
// run was not handed or wrote outside any scan. write_chosen_byte writes where
// its answer says; exactly the row's rule must fire.
struct EdgeCase {
  const char* what;
  int code;  // write_chosen_byte's answer
  Rule rule;
};
const EdgeCase kEdgeCases[] = {
    {"entity byte 3, the slot index's last", 3, Rule::HostByteChanged},
    {"entity byte 5, after type", 5, Rule::HostByteChanged},
    {"entity byte 6, before color", 6, Rule::HostByteChanged},
    {"entity byte 8, after color", 8, Rule::HostByteChanged},
    {"entity byte 11, before layer", 11, Rule::HostByteChanged},
    {"entity byte 16, after lineStyle", 16, Rule::HostByteChanged},
    {"entity byte 17, before fillStyle", 17, Rule::HostByteChanged},
    {"entity byte 24, after lineWidth", 24, Rule::HostByteChanged},
    {"entity byte 27, before font", 27, Rule::HostByteChanged},
    {"entity byte 30, after font", 30, Rule::HostByteChanged},
    {"entity byte 41, before stretch", 41, Rule::HostByteChanged},
    {"entity byte 46, after stretch", 46, Rule::HostByteChanged},
    {"entity byte 63, the record's last", 63, Rule::HostByteChanged},
    {"header byte 0x11, before curColor", 0x100 + 0x11, Rule::HostByteChanged},
    {"header byte 0x16, after curLayer", 0x100 + 0x16, Rule::HostByteChanged},
    {"header byte 0x3b, before inchesPerUnit", 0x100 + 0x3b, Rule::HostByteChanged},
    {"header byte 0x40, after inchesPerUnit", 0x100 + 0x40, Rule::HostByteChanged},
    {"layer record byte 8, after the flags", 0x200 + 8, Rule::HostByteChanged},
    {"layer record byte 9, before the name", 0x200 + 9, Rule::HostByteChanged},
    // MERGE's record is 16 bytes; STANDARD's name ends at its byte 18, its
    // record (padded to 4) at 20.
    {"layer record: the byte after STANDARD's NUL", 0x200 + 16 + 19, Rule::HostByteChanged},
    {"kept record byte 0", 0x300 + 0, Rule::KeptRecordWritten},
    {"kept record byte 63", 0x300 + 63, Rule::KeptRecordWritten},
    {"an entity drawn twice", 0x400, Rule::ScreenStale},
    {"a colour stored before EUndraw", 0x401, Rule::ScreenStale},
    // Records the run was never handed, or wrote where no host call saw it.
    {"a neighbour's byte 6, past the record handed out", 0x500 + 6, Rule::HostByteChanged},
    {"a neighbour's byte 63", 0x500 + 63, Rule::HostByteChanged},
    {"byte 30 of a record, after the scan", 0x600 + 30, Rule::HostByteChanged},
};

// The host's bytes on either side of every entity field have their row
// above: a new field comes with the edges of its own.
TEST(HostChecks, TheEdgesOfEveryEntityFieldHaveTheirRows) {
  struct Span {
    const char* name;
    int offset, size;
  };
  const Span fields[] = {
#define FIELD_SPAN(Id, name, member, offset, Storage, kind, initial) \
  {#name, offset, static_cast<int>(sizeof(Storage))},
      STANDIN_ENTITY_FIELDS(FIELD_SPAN)
#undef FIELD_SPAN
  };
  auto inField = [&](int byte) {
    for (const Span& f : fields)
      if (byte >= f.offset && byte < f.offset + f.size) return true;
    return false;
  };
  auto hasRow = [&](int byte) {
    for (const EdgeCase& c : kEdgeCases)
      if (c.code == byte) return true;
    return false;
  };
  for (const Span& f : fields) {
    for (int byte : {f.offset - 1, f.offset + f.size}) {
      if (!inField(byte)) {
        EXPECT_TRUE(hasRow(byte)) << "entity byte " << byte << ", beside " << f.name;
      }
    }
  }
}

TEST(HostChecks, EachCheckFiresAtTheEdgeOfWhatItGuards) {
  for (const EdgeCase& c : kEdgeCases) {
    std::set<Rule> rules;
    std::string report;
    {
      Host host;
      fillDrawing(host);
      std::string error;
      standin::LoadedPlugin plugin = standin::loadPlugin(modulePath("write_chosen_byte"), &error);
      ASSERT_TRUE(plugin.ok()) << error;
      standin::RunReport r = host.run("BREAK", {Answer::integerValue(c.code)});
      standin::unloadPlugin(plugin);
      std::vector<standin::Violation> seen = r.violations;
      seen.insert(seen.end(), host.violationsOutsideRuns().begin(),
                  host.violationsOutsideRuns().end());
      for (const standin::Violation& v : seen) {
        rules.insert(v.rule);
        report += std::string(standin::ruleName(v.rule)) + ": " + v.detail + "\n";
      }
    }
    EXPECT_EQ(rules, std::set<Rule>{c.rule})
        << c.what << ": expected " << standin::ruleName(c.rule) << ", saw:\n"
        << report;
  }
}

// The same edges on a drawing large enough that the check after a run
// visits only the records on pages written since the last check and the
// slots the run's host calls changed: after a run that changed nothing,
// each fault must be found, and found again by a run after it that writes
// nothing (a check that found a fault visits every record the next time).
TEST(HostChecks, EachCheckFiresOnALargeDrawingWhoseRecordsAreWatched) {
  auto rulesOf = [](const standin::RunReport& r) {
    std::set<Rule> rules;
    for (const standin::Violation& v : r.violations) rules.insert(v.rule);
    return rules;
  };
  const Answer nothing = Answer::integerValue(0x7ff);  // write_chosen_byte writes nothing
  for (const EdgeCase& c : kEdgeCases) {
    Host host;
    fillDrawing(host);
    standin::EntityFields f;
    for (int i = 0; i < 6000; ++i) host.addEntity(f);
    std::string error;
    standin::LoadedPlugin plugin = standin::loadPlugin(modulePath("write_chosen_byte"), &error);
    ASSERT_TRUE(plugin.ok()) << error;
    std::set<Rule> before = rulesOf(host.run("BREAK", {nothing}));
    std::set<Rule> during = rulesOf(host.run("BREAK", {Answer::integerValue(c.code)}));
    std::set<Rule> after = rulesOf(host.run("BREAK", {nothing}));
    standin::unloadPlugin(plugin);
    EXPECT_EQ(before, std::set<Rule>{}) << c.what;
    EXPECT_EQ(during, std::set<Rule>{c.rule}) << c.what;
    EXPECT_EQ(after, std::set<Rule>{c.rule}) << c.what << ", the run after";
  }
}

// A host byte written between runs through the address the host hands out,
// before the plug-in is loaded, after a run that left the records watched,
// or after one told that no run follows it, which leaves them unwatched:
// the next run's check finds it. Watched, a record's page is read-only and
// a write to it takes the fault handler's way.
TEST(HostChecks, AHostByteWrittenBetweenRunsIsFoundOnAWatchedDrawing) {
  enum class Written { BeforeTheLoad, AfterARun, AfterALastRun };
  for (Written when : {Written::BeforeTheLoad, Written::AfterARun, Written::AfterALastRun}) {
    const char* what = when == Written::BeforeTheLoad ? "before the load"
                       : when == Written::AfterARun   ? "after a run"
                                                      : "after a run none was to follow";
    Host host;
    fillDrawing(host);
    standin::EntityFields f;
    for (int i = 0; i < 6000; ++i) host.addEntity(f);
    const standin::EntityId first = host.liveEntities().front();
    const standin::EntityId last = host.liveEntities().back();
    auto write = [&] { static_cast<uint8_t*>(host.recordAddress(last))[6] ^= 0x5a; };
    if (when == Written::BeforeTheLoad) write();
    std::string error;
    standin::LoadedPlugin plugin = standin::loadPlugin(modulePath("write_chosen_byte"), &error);
    ASSERT_TRUE(plugin.ok()) << error;
    const Answer nothing = Answer::integerValue(0x7ff);
    if (when != Written::BeforeTheLoad) {
      host.options.anotherRunMayFollow = when == Written::AfterARun;
      EXPECT_TRUE(host.run("BREAK", {nothing}).ok());
      // A page of its own, far from the one written below.
      EXPECT_EQ(Host::tookRecordWrite(host.recordAddress(first)), when == Written::AfterARun)
          << what;
      write();
    }
    standin::RunReport r = host.run("BREAK", {nothing});
    standin::unloadPlugin(plugin);
    ASSERT_EQ(r.violations.size(), 1u) << what;
    EXPECT_EQ(r.violations[0].rule, Rule::HostByteChanged);
    EXPECT_EQ(r.violations[0].detail, "entity " + std::to_string(last) + ", offset 6");
  }
}

// A script read ahead knows its last command line: after it no run follows
// (a line that does not read, an action or an expect runs no module code),
// and its run, only its, is told so.
TEST(HostChecks, OnlyAScriptsLastCommandIsToldNoRunFollows) {
  const struct {
    const char* script;
    size_t last;
  } kScripts[] = {
      {"BREAK 2047\n", 1},
      {"BREAK 2047\r\nBREAK 2047\nsave \"out.json\"\nexpect entities=4\n# done\n\n", 2},
      {"about\nundo\nshow\nclock 2005-03-06 22:30\nhost setpicka off", 1},
      {"\"BREAK\" 2047\nBREAK \"unended\n", 1},
      {"undo\nexpect entities=4\n", 0},
  };
  for (const auto& c : kScripts) {
    std::istringstream in(c.script);
    EXPECT_EQ(standin::cli::readAhead(in).lastCommandLine, c.last) << c.script;
  }
  Host host;
  fillDrawing(host);
  std::string error;
  standin::LoadedPlugin plugin = standin::loadPlugin(modulePath("write_chosen_byte"), &error);
  ASSERT_TRUE(plugin.ok()) << error;
  std::ostringstream out;
  standin::cli::OutputPlan outputs;
  standin::cli::ScriptRunner runner(host, "test.orvel", out, out, false, outputs);
  runner.setLastCommandLine(3);
  std::vector<bool> told;
  for (size_t line = 1; line <= 4; ++line) {
    host.options.anotherRunMayFollow = true;
    EXPECT_TRUE(runner.runLine(line == 4 ? "undo" : "BREAK 2047", line)) << out.str();
    told.push_back(host.options.anotherRunMayFollow);
  }
  standin::unloadPlugin(plugin);
  EXPECT_EQ(told, (std::vector<bool>{true, true, false, true}));
}

// A zero written over any host byte of any record shows, and at that
// byte's own offset: the check must not rest on the pattern it filled the
// byte with. The bytes a change (xor) shows are the host's; a zero over each
// of them, in each of 500 records, must show as often. (Bytes 0..3 of an
// entity, its slot index, are shown as byte 0; a layer record's length is
// the table's structure, whose high bytes are 0 already.)
TEST(HostChecks, AZeroOverAnyHostByteShowsAtItsOwnOffset) {
  constexpr int kEntities = 500;
  // What write_chosen_byte's answer `code` shows: each HostByteChanged's detail.
  std::vector<uint8_t> layerBlock;
  auto hostBytesShown = [&](int code) {
    std::vector<std::string> details;
    Host host;
    standin::EntityFields f;
    for (int k = 0; k < kEntities; ++k) {
      f.type = static_cast<uint8_t>(k % 2 ? 5 : 1);
      host.addEntity(f);
    }
    host.setLayers({{"MERGE", 0, 0}, {"STANDARD", 1, 0}, {"WALLS", 2, 0}});
    layerBlock = host.layerBlock();
    std::string error;
    standin::LoadedPlugin plugin = standin::loadPlugin(modulePath("write_chosen_byte"), &error);
    EXPECT_TRUE(plugin.ok()) << error;
    if (!plugin.ok()) return details;
    for (const standin::Violation& v : host.run("BREAK", {Answer::integerValue(code)}).violations)
      if (v.rule == Rule::HostByteChanged) details.push_back(v.detail);
    standin::unloadPlugin(plugin);
    return details;
  };
  // How many records the details name: those shown, and the "and N more".
  auto records = [](const std::vector<std::string>& details) {
    size_t n = 0;
    for (const std::string& d : details)
      n += d.rfind("and ", 0) == 0 ? std::stoul(d.substr(4)) : 1;
    return n;
  };
  struct Part {
    int code, bytes;
    const char* shown;  // the detail's start
    int offsetShift;    // the offset shown for byte n: n + offsetShift
  };
  const Part kParts[] = {{0, 64, "entity ", 0},
                         {0x100, 0x60, "drawing header, offset ", 0},
                         // MERGE's record and STANDARD's
                         {0x200, 36, "layer block, offset ", 0x10}};
  int hostBytes = 0;
  for (const Part& part : kParts)
    for (int n = part.code == 0 ? 4 : 0; n < part.bytes; ++n) {
      std::vector<std::string> changed = hostBytesShown(part.code + n);
      if (changed.empty()) continue;  // a field's byte
      if (part.code == 0x200 && layerBlock.at(0x10 + n) == 0) continue;
      ++hostBytes;
      std::vector<std::string> zeroed = hostBytesShown(0x1000 + part.code + n);
      std::string where = part.shown + std::to_string(n);
      EXPECT_EQ(records(zeroed), records(changed)) << where;
      const std::string offset = ", offset " + std::to_string(n + part.offsetShift);
      for (const std::vector<std::string>* details : {&changed, &zeroed})
        for (const std::string& d : *details)
          if (d.rfind("and ", 0) != 0) {
            EXPECT_TRUE(d.rfind(part.shown, 0) == 0 &&
                        d.size() >= offset.size() &&
                        d.compare(d.size() - offset.size(), offset.size(), offset) == 0)
                << where << ": " << d;
          }
    }
  EXPECT_GT(hostBytes, 100);
}

// orvel-host check, run in this process on a module: its exit code, and what
// it printed to standard output and to standard error.
struct CheckOutput {
  int code;
  std::string out;
  std::string err;
};
// `args` after the program's name.
CheckOutput runTool(std::vector<std::string> args, int (*tool)(int, char**)) {
  args.insert(args.begin(), "orvel-host");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  std::ostringstream out, err;
  std::streambuf* oldOut = std::cout.rdbuf(out.rdbuf());
  std::streambuf* oldErr = std::cerr.rdbuf(err.rdbuf());
  int code = tool(static_cast<int>(argv.size()), argv.data());
  std::cout.rdbuf(oldOut);
  std::cerr.rdbuf(oldErr);
  return {code, out.str(), err.str()};
}

// Files of each test's own: ctest runs the cases side by side.
std::string testFile(const char* suffix) {
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& ch : name)
    if (ch == '/') ch = '_';
  return ::testing::TempDir() + "misbehaving_" + name + suffix;
}

// In this one process: the report is the same as with a worker process per
// part (IsolatedAsInOneProcess below), and the suite stays quick under
// valgrind. Modules that take the process down run through the tool
// (process_tests.cmake).
CheckOutput check(const char* module, bool isolated = false) {
  std::vector<std::string> args = {
      "check",          "--seed",         "11", "--runs", "12", "--plugin", modulePath(module),
      "--save-drawing", testFile(".json")};
  if (!isolated) args.push_back("--in-process");
  // No module here makes more than a few calls in a run but endless_steps,
  // which is cut off the sooner.
  args.insert(args.end(), {"--max-calls", "64"});
  return runTool(args, standin::cli::runCommandLine);
}

// The first replay script of a report: its indented lines.
std::string firstReplay(const std::string& out) {
  const std::string head = "SCRIPT is:\n";
  size_t at = out.find(head);
  if (at == std::string::npos) return {};
  std::istringstream lines(out.substr(at + head.size()));
  std::string line, script;
  while (std::getline(lines, line) && line.rfind("    ", 0) == 0) script += line.substr(4) + "\n";
  return script;
}

// The validator, driving the module its own way, reports the module's rule
// with a replay (or, for a break at load, says so), and exits 3.
TEST_P(Misbehaving, TheValidatorReportsIt) {
  const Case& c = GetParam();
  CheckOutput r = check(c.module);
  EXPECT_EQ(r.code, 3) << r.out << r.err;
  std::string rule = standin::ruleName(c.rule);
  EXPECT_NE(r.out.find(" " + rule + " ("), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("of seed 11: " + rule + ": " + standin::ruleMessage(c.rule)),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("  replay: "), std::string::npos) << r.out;
  // The replay, run by the tool on the drawing the validator started from,
  // breaks a host rule again. (Undo's restoring is the validator's own
  // check, and a break at load needs no script.)
  std::string script = firstReplay(r.out);
  if (script.empty() || c.rule == Rule::UndoRestores) return;
  std::string scriptFile = testFile(".orvel");
  std::ofstream(scriptFile, std::ios::binary) << script;
  CheckOutput replay =
      runTool({"--plugin", modulePath(c.module), testFile(".json"), scriptFile},
              standin::cli::runHostTool);
  EXPECT_EQ(replay.code, 3) << script << replay.out << replay.err;
}

// A worker process per part reports exactly what one process does: the
// events carry every run, answer, script line and break.
TEST(Validator, IsolatedAsInOneProcess) {
  for (const char* module :
       {"two_requests", "thread_attach_registers", "block_name_without_handler"}) {
    CheckOutput alone = check(module, true);
    CheckOutput together = check(module);
    EXPECT_EQ(alone.code, together.code) << module;
    EXPECT_EQ(alone.out, together.out) << module;
  }
}

TEST(Validator, NamesTheHostOperationsAModuleImportsThatTheHostLacks) {
  CheckOutput r = check("imports_unknown_operation");
  EXPECT_EQ(r.code, 3);
  EXPECT_NE(r.err.find("imports host operations that this host does not provide: HostFrobnicate"),
            std::string::npos)
      << r.err;
}

TEST(Validator, PassesTheModuleFrameThatBreaksNothing) {
  // registration_in_run breaks its rule in BREAK alone: the frame's about
  // entry and loading keep every rule.
  CheckOutput r = check("registration_in_run");
  EXPECT_NE(r.out.find("load and unload: 1 run, no rule broken"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("about: 1 run, no rule broken"), std::string::npos) << r.out;
}

// Registration blocks that no host can take as they stand, each a break of
// its own rule, judged by the validator as it reads the block (what the
// block names with a handler is still checked); and the entry point's
// faults that only the validator's way of loading shows.
struct BlockCase {
  const char* module;
  Rule rule;
  const char* shown;  // a line of the report
  const char* unit = "load and unload";
};
const BlockCase kBlockCases[] = {
    {"block_without_names", Rule::BlockHasLists, "commands (0):\n"},
    {"block_name_without_handler", Rule::HandlerForEveryName,
     "registration block: name 2 (SECOND) has no handler\n"},
    {"block_null_handler_between", Rule::HandlerForEveryName, "\nBREAK: 2 runs, no rule broken\n"},
    {"block_names_unended", Rule::CommandNameText, "commands (1): BREAK\n"},
    {"block_without_about", Rule::AboutEntryGiven, "about entry: none\n"},
    {"block_empty_list", Rule::CommandsGiven, "commands (0):\n"},
    {"block_on_stack", Rule::BlockInModule, "the block lies outside the module's image"},
    // A handler outside the image is never called: its command is not run.
    {"block_handler_outside", Rule::BlockInModule,
     "commands (0):\nregistration block: name 1 (BREAK): its handler lies outside the module's "
     "image (the command is not run)\n"},
    {"attach_returns_zero", Rule::AttachSucceeds, "registration block: the module refused to load"},
    {"thread_attach_registers", Rule::ThreadNoticeQuiet, "XPRegCmd at thread attach, after run 1",
     "BREAK"},
    {"thread_detach_registers", Rule::ThreadNoticeQuiet, "XPRegCmd at thread detach, after run 1",
     "BREAK"},
};

TEST(Validator, JudgesEachFaultOfTheRegistrationBlock) {
  for (const BlockCase& c : kBlockCases) {
    CheckOutput r = runTool(
        {"check", "--seed", "11", "--runs", "2", "--in-process", "--plugin", modulePath(c.module)},
        standin::cli::runCommandLine);
    std::string rule = standin::ruleName(c.rule);
    EXPECT_EQ(r.code, 3) << c.module << "\n" << r.out << r.err;
    EXPECT_NE(r.out.find(std::string(c.unit) + ", run 1 of seed 11: " + rule + ": "),
              std::string::npos)
        << c.module << "\n"
        << r.out;
    EXPECT_NE(r.out.find(c.shown), std::string::npos) << c.module << "\n" << r.out;
    // Control bytes of a name are shown escaped, never as they are.
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << c.module;
  }
}

// Modules that keep every host rule in ways of their own pass, with at most
// a note of the convention they leave (exit 0).
struct WellBehaved {
  const char* module;
  const char* noted;  // the unit line's end
};
const WellBehaved kWellBehaved[] = {
    {"request_on_heap", "BREAK: 12 runs, no rule broken; noted: RequestInModule (12 runs)\n"},
    {"needs_library", "BREAK: 12 runs, no rule broken\n"},
    {"chain_of_requests", "BREAK: 12 runs, no rule broken\n"},
    {"asks_as_told", "BREAK: 12 runs, no rule broken\n"},
};

TEST(Validator, PassesModulesThatKeepEveryRuleTheirOwnWay) {
  for (const WellBehaved& c : kWellBehaved) {
    CheckOutput r = check(c.module);
    EXPECT_EQ(r.code, 0) << c.module << "\n" << r.out << r.err;
    EXPECT_NE(r.out.find(c.noted), std::string::npos) << c.module << "\n" << r.out;
  }
}

TEST(Validator, CutsARunOffAtTheCallsItIsGiven) {
  CheckOutput r = runTool({"check", "--seed", "11", "--runs", "4", "--max-calls", "16",
                           "--in-process", "--plugin", modulePath("chain_of_requests")},
                          standin::cli::runCommandLine);
  EXPECT_EQ(r.code, 3) << r.out << r.err;
  EXPECT_NE(r.out.find("RunEnds: a command run must end: it was cut off after 16 handler and step "
                       "calls"),
            std::string::npos)
      << r.out;
}

TEST(Validator, RefusesABlockOfMoreCommandsThanItChecksAndSaysTheLimit) {
  CheckOutput r = runTool({"check", "--seed", "11", "--runs", "1", "--in-process", "--plugin",
                           modulePath("block_too_many_commands")},
                          standin::cli::runCommandLine);
  EXPECT_EQ(r.code, 2) << r.out << r.err;
  EXPECT_NE(r.err.find("registers 5000 commands, more than the 4096 this check takes"),
            std::string::npos)
      << r.err;
}

INSTANTIATE_TEST_SUITE_P(Modules, Misbehaving, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.module) + "_" + std::to_string(info.index);
                         });

// A break in a world after the first replays as printed: the replay line
// names the file --save-drawing wrote that world to, and the script run on
// it breaks the rule again, where on the first world's file it does not.
TEST(Validator, ReplaysABreakOnTheWorldItsRunMet) {
  const std::string saved = testFile(".json");
  CheckOutput r = runTool({"check", "--seed", "2", "--in-process", "--plugin",
                           modulePath("returns_other_when_empty"), "--save-drawing", saved},
                          standin::cli::runCommandLine);
  ASSERT_EQ(r.code, 3) << r.out << r.err;
  const std::string head = "  replay: orvel-host --plugin " + modulePath("returns_other_when_empty") + " ";
  size_t at = r.out.find(head);
  ASSERT_NE(at, std::string::npos) << r.out;
  std::string drawing = r.out.substr(at + head.size());
  drawing = drawing.substr(0, drawing.find(' '));
  EXPECT_NE(drawing, saved) << "the break met the first world:\n" << r.out;
  EXPECT_NE(drawing.find("-empty"), std::string::npos) << drawing;
  std::string scriptFile = testFile(".orvel");
  std::ofstream(scriptFile, std::ios::binary) << firstReplay(r.out);
  for (const std::string& world : {drawing, saved}) {
    CheckOutput replay =
        runTool({"--plugin", modulePath("returns_other_when_empty"), world, scriptFile},
                standin::cli::runHostTool);
    EXPECT_EQ(replay.code, world == drawing ? 3 : 0) << world << "\n" << replay.out << replay.err;
  }
}

// Every plug-in rule of the list is broken by a module above, or is one of
// the consequences that cannot be broken alone.
TEST(MisbehavingModules, CoverEveryPluginRule) {
  for (Rule r : standin::kAllRules) {
    if (standin::ruleFault(r) != standin::Fault::Plugin || kConsequences.count(r) != 0 ||
        kProcessRules.count(r) != 0 || kReadingEdges.count(r) != 0)
      continue;
    bool covered = false;
    for (const Case& c : kCases) covered = covered || c.rule == r;
    for (const BlockCase& c : kBlockCases) covered = covered || c.rule == r;
    // A note is left by a module that keeps every rule its own way.
    covered = covered ||
              (r == Rule::RequestInModule &&
               std::string(kWellBehaved[0].noted).find(standin::ruleName(r)) != std::string::npos);
    EXPECT_TRUE(covered) << standin::ruleName(r) << " has no misbehaving module";
  }
}

}  // namespace
