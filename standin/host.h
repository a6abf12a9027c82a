// The stand-in host: an in-memory model of what the plug-in expects of the
// CAD program. It holds a drawing (entity records, header, layer table),
// macro variables, a selection, undo steps and a screen; it answers input
// requests from a script; it records every host call; and it checks the
// host's invariants on every run:
//   - every handler and step makes exactly one ReqData or CmdEnd call, as its
//     last host call, and returns that call's result;
//   - handlers, steps and scan procedures keep to stdcall (each takes its
//     own arguments off the stack);
//   - a run ends with exactly one CmdEnd and no request left pending;
//   - scan procedures call only the operations allowed inside a scan, on the
//     record they were handed or its clone, and return 0;
//   - after every run the screen shows every live entity exactly as its
//     record stands, and no byte that belongs to the host has changed;
//   - every scripted answer was asked for.
// A broken rule becomes a Violation of the run: the rule (one entry of the
// list in standin/interface/rules.h) and what broke it.
//
// The plug-in reaches this model through the host operations (exported_ops.cpp),
// which forward to the current Host. Front ends (tests, the command-line
// tool, the Windows loader) drive it through this class.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "standin/interface/host_records.h"
#include "standin/interface/rules.h"
#include "standin/interface/system.h"
#include "standin/model/entity.h"
#include "standin/model/layer_table.h"
#include "standin/operations/request_kinds.h"

namespace standin {

// When the host calls a request's next step.
enum class NextTiming {
  AfterReturn,       // once the handler or step has returned, as an event loop would
  FromInsideReqData  // before ReqData returns
};

// One scripted reply: to an input request, or to GetColorNr. A Typed answer
// is a number as a person types it; the host reads it as the request asks,
// an integer or a real (standin/typed_number.h).
struct Answer {
  enum class Kind { Integer, Real, Text, RawBytes, Pick, Selection, Cancel, Color, Typed };
  Kind kind = Kind::Cancel;
  int32_t integer = 0;    // Integer; Cancel: the non-zero flag; Color: GetColorNr's result
  uint32_t realBits = 0;  // Real
  std::string text;  // Text (cut by the host to its limit), RawBytes (written as is, no NUL), Typed
  std::optional<EntityId> pick;          // Pick: the entity, or none
  std::vector<EntityId> selection;       // Selection
  std::optional<int16_t> curColorAfter;  // Color: what GetColorNr leaves in curColor

  static Answer integerValue(int32_t v);
  static Answer real(float v);
  static Answer realFromBits(uint32_t bits);
  static Answer typed(std::string number);
  static Answer textValue(std::string t);
  static Answer rawBytes(std::string bytes);
  static Answer pickEntity(EntityId id);
  static Answer pickNothing();
  static Answer select(std::vector<EntityId> ids);
  static Answer cancel(int32_t flag = 1);
  static Answer color(int32_t result, std::optional<int16_t> curColorAfter = std::nullopt);

  // Whether an answer of this kind may answer a request of that kind (a
  // ReqDesc kind). A cancel answers any; a typed number answers the kinds
  // that take a number, and must then also read as the request asks
  // (readTypedFor), which the host sees as it stores the answer.
  bool suits(int32_t requestKind) const;
};

// One host call as the plug-in made it.
struct TraceCall {
  std::string op;              // the operation's name: "ReqData", "DLScan", ...
  std::vector<uint32_t> args;  // its arguments as 32-bit words
  uint32_t result = 0;
  int depth = 0;        // 0: in a handler or step; 1: inside a scan procedure
  bool system = false;  // one of the four system calls, not a host operation
  // With HostOptions::describeCalls: each argument, and a result that is an
  // address or a text, as what it stands for ("GVD request 2 \"Decimals:\"",
  // "entity 12", "\"AREA\""), read when the call was made; the same in every
  // build and on every run. Empty where the word says it all.
  std::vector<std::string> argText;
  std::string resultText;
};

// A request as the host received it.
struct RequestSeen {
  std::array<uint8_t, xp::request::kSize> bytes{};  // as handed to ReqData
  std::string promptText;                           // the list's text, read when the host showed it
  std::optional<xp::FmtArg> arg;                    // the FmtArg after it, when the text has "!01"
  std::string shown;                                // the prompt as shown, "!01" formatted
};

// A text that FormSt formatted: its list as the host read it.
struct FormatSeen {
  std::string text;
  std::optional<xp::FmtArg> arg;
  std::string shown;
};

// The layer table as one DLScan saw it: when the scan began and when the
// last entity had been visited, parsed as layers() parses it.
struct ScanLayers {
  std::vector<LayerSpec> atStart;
  std::vector<LayerSpec> atEnd;
};

struct Violation {
  Rule rule;  // which rule broke (standin/interface/rules.h)
  std::string detail;
  // An answer that did not suit, or was missing: its index among the
  // answers in the order the run took them; the request it was for (its
  // index in RunReport::requests), none for GetColorNr or a lean run; and
  // for a typed number of the right kind, why the host could not read it.
  std::optional<size_t> answer;
  std::optional<size_t> request;
  std::string why;
  const char* message() const { return ruleMessage(rule); }
};

// What one run of a command (or of the about entry) did.
struct RunReport {
  std::string command;
  int32_t returned = 0;               // what the last procedure returned
  std::vector<TraceCall> trace;       // every host call of the run
  std::vector<RequestSeen> requests;  // every request, in order
  std::vector<FormatSeen> formatted;  // every FormSt, in order
  std::vector<ScanLayers> scans;      // the layer table during each DLScan (none in lean runs)
  std::vector<Violation> violations;
  std::vector<Violation> notes;  // conventions left (rules of Severity::Note): no break
  bool ok() const { return violations.empty(); }
  std::string describe() const;                            // the violations, one per line
  std::vector<std::string> opNames(int depth = -1) const;  // host operations, at one depth or all
  std::vector<std::string> systemCalls() const;            // the system calls, in order
  size_t count(const std::string& op) const;
};

struct HostOptions {
  NextTiming timing = NextTiming::AfterReturn;
  bool hasSetPickA = true;         // false plays a host that lacks SetPickA
  bool layerBlockMissing = false;  // GetIBlk(3) returns no block
  std::set<EntityId> cloneFails;   // DLClone returns no record for these entities
  bool lean = false;               // no trace, no screen, no checks: for benchmarks
  // Lean runs only: DLScan calls this procedure in place of the one it is
  // given (the benchmark's hand-written limits, run in a command's place).
  xp::ScanProc scanInstead = nullptr;
  bool describeCalls = false;  // the trace says what each address points at (TraceCall)
  int32_t regResult = 1;       // what XPRegCmd and XPUnregCmd return (given a block)
  // The most handler and step calls one run may make: a run that goes on
  // past them is cut off (Rule::RunEnds). Far more than any real chain of
  // requests; a run that never ends is stopped here.
  int maxCalls = 4096;
};

class Host {
 public:
  Host();  // an empty drawing; becomes the host that the operations talk to
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  static Host* current();
  HostOptions options;

  // ---- the drawing -------------------------------------------------------
  // Room for `entities` more entities, with ids up to `highestId`, taken at
  // once: for a drawing whose size is known before it is added.
  void reserveEntities(size_t entities, EntityId highestId);
  EntityId addEntity(const EntityFields& f);           // next free id
  void addEntity(EntityId id, const EntityFields& f);  // a given id (unique)
  void setLayers(const std::vector<LayerSpec>& layers, int16_t nextLayerNr = 256);
  void setLayerBlockBytes(std::vector<uint8_t> block);  // a raw block, for hostile tables
  void setHeader(int16_t curColor, int16_t curLayer, float inchesPerUnit);
  void setHeaderBits(int16_t curColor, int16_t curLayer, uint32_t inchesPerUnitBits);
  void setSelection(const std::vector<EntityId>& ids);
  void setVariable(const std::string& name, const std::string& value);
  void setClockUtc(const xp::SystemTime& utc);  // GetSystemTime's answer; default: the real clock
  void setClockLocal(int year, int month, int day, int hour, int minute, int utcOffsetMinutes);

  std::vector<EntityId> liveEntities() const;  // in drawing order
  size_t entityCount() const;                  // the live ones
  // Every live entity with its fields, in drawing order, without a list of
  // them: what a writer or a report of a large drawing walks.
  void forEachEntity(const std::function<void(EntityId, const EntityFields&)>& visit) const;
  bool isLive(EntityId id) const;
  EntityFields fields(EntityId id) const;
  EntityBytes recordBytes(EntityId id) const;
  void* recordAddress(EntityId id);         // the entity's present record
  std::vector<LayerSpec> layers() const;    // parsed from the block
  std::vector<uint8_t> layerBlock() const;  // the block's bytes, as GetIBlk shows them
  // Where two layer blocks differ: the layers of each from the first record
  // that differs on (what is before it is not read); returns its index.
  static size_t layersFromDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                                     std::vector<LayerSpec>* aFrom, std::vector<LayerSpec>* bFrom);
  static std::vector<LayerSpec> layersOfBlock(const std::vector<uint8_t>& block);
  // The layer table as it stands, and later what changed since: as
  // layersFromDifference tells it of the blocks then and now, at the cost of
  // what changed while no module has been given the block (no copy made).
  using LayerTableMark = LayerTable::Mark;
  LayerTableMark layerTableMark() const;
  size_t layersSince(const LayerTableMark& mark, std::vector<LayerSpec>* was,
                     std::vector<LayerSpec>* is) const;
  bool layerBlockChangedSince(const LayerTableMark& mark) const;
  int16_t nextLayerNr() const;
  int16_t curColor() const;
  int16_t curLayer() const;
  uint32_t inchesPerUnitBits() const;
  const std::map<std::string, std::string>& variables() const;
  std::vector<EntityId> selection() const;    // in the order selected
  int32_t pickAperture() const;               // last SetPickA value (0 if never)
  std::vector<std::string> messages() const;  // texts shown: ErrorBox, FormSt(…, 3)
  // The drawing header's curColor as the tools showed it at the last
  // UpdScreenTools (none before the first).
  std::optional<int16_t> toolsCurColor() const;
  DrawingState snapshot() const;

  // ---- undo ---------------------------------------------------------------
  size_t undoSteps() const;
  bool undo();  // undoes the newest step; false when there is none

  // ---- the plug-in -------------------------------------------------------
  bool registered() const;                 // XPRegCmd taken, XPUnregCmd not yet
  const xp::RegBlock* block() const;       // as handed to XPRegCmd (0 when none)
  void* selfModuleAtRegistration() const;  // selfModule as XPRegCmd found it
  void* hostModule() const;                // what XPRegCmd writes into hostModule
  int regCalls() const;                    // XPRegCmd calls so far
  int unregCalls() const;
  std::vector<std::string> commandNames() const;  // read from the registered name list
  // What the loader tells the host of the module: its entry point refused
  // process attach (returned 0); the module has been unloaded (it must have
  // withdrawn its block; the host forgets it).
  void attachRefused();
  void moduleUnloaded();
  // Host rules broken outside any run: by the entry point at load or unload,
  // or by host calls made when no command was running.
  const std::vector<Violation>& violationsOutsideRuns() const;

  // Runs a command by name (upper case) with its scripted answers; the
  // report's violations say which host rule broke, if any.
  RunReport run(const std::string& command, const std::vector<Answer>& answers = {});
  // The same, with each answer made as its request comes: the source is
  // given the request's kind (kColorDialog for GetColorNr's dialog).
  static constexpr int32_t kColorDialog = -1;
  using AnswerSource = std::function<Answer(int32_t requestKind)>;
  RunReport run(const std::string& command, const AnswerSource& source);
  RunReport runAbout();

  // The host calls made outside any run (loading, unloading, stray calls)
  // since the last clear; each run's calls are handed to its report.
  const std::vector<TraceCall>& trace() const;
  void clearTrace();

  // The host's inside (standin/operations/host_impl.h): its model, the
  // running command, and one method per host operation.
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace standin
