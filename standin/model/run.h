// What a run of a module's command takes and gives, as the host keeps it:
// the scripted answers, the requests and host calls seen, the rules broken,
// the run's report; and the options the host runs with. The host's inside
// (standin/operations/) fills them in, its public face (standin/host/)
// hands them to the front ends.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "standin/interface/host_records.h"
#include "standin/interface/rules.h"
#include "standin/model/entity.h"

namespace standin {

// When the host calls a request's next step.
enum class NextTiming {
  AfterReturn,       // once the handler or step has returned, as an event loop would
  FromInsideReqData  // before ReqData returns
};

// One scripted reply: to an input request, or to GetColorNr. A Typed answer
// is a number as a person types it; the host reads it as the request asks,
// an integer or a real (standin/model/typed_number.h).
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
  std::optional<uint32_t> shownValue;               // the float shown for "!01", as its bits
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

// What the host asked an answer for, as it paired them: each request (by
// its index in RunReport::requests) and each GetColorNr dialog of a run
// meets the next answer, and the answer is taken, taken as a cancel, or
// refused; a request that finds no answer left meets none.
struct AnswerMet {
  enum class Outcome {
    Taken,      // stored where the request says (a selection set, a colour returned)
    Cancelled,  // a cancel: the step is called with its flag, the dialog gives no colour
    Refused,    // it did not suit the request: the step is called as cancelled
    Missing     // no answer was left for it (so are none for those after it)
  };
  std::optional<size_t> request;  // none for GetColorNr's dialog, and in lean runs
  bool colorDialog = false;
  Outcome outcome = Outcome::Taken;
};

struct Violation {
  Rule rule;  // which rule broke (standin/interface/rules.h)
  std::string detail;
  // An answer that did not suit, or was missing: its entry in
  // RunReport::answers (which is also the answer's index among those the
  // run took) and the request that entry met (none for GetColorNr or a
  // lean run); and for a typed number of the right kind, why the host
  // could not read it.
  std::optional<size_t> answer{};
  std::optional<size_t> request{};
  std::string why{};
  const char* message() const { return ruleMessage(rule); }
};

// What one run of a command (or of the about entry) did.
struct RunReport {
  std::string command;
  int32_t returned = 0;               // what the last procedure returned
  std::vector<TraceCall> trace;       // every host call of the run
  std::vector<RequestSeen> requests;  // every request, in order
  // Every answer the run took, in order, with the request or dialog it
  // met; then each that found none left.
  std::vector<AnswerMet> answers;
  std::vector<FormatSeen> formatted;  // every FormSt, in order
  std::vector<ScanLayers> scans;      // the layer table during each DLScan (none in lean runs)
  std::vector<Violation> violations;
  std::vector<Violation> notes;  // conventions left (rules of Severity::Note): no break
  bool ok() const { return violations.empty(); }
  std::string describe() const;                            // the violations, one per line
  std::vector<std::string> opNames(int depth = -1) const;  // host operations, at one depth or all
  std::vector<std::string> systemCalls() const;            // the system calls, in order
  size_t count(const std::string& op) const;
  size_t answersTaken() const;  // the entries of `answers` but a Missing one
};

// When the host moves every entity record to a new place (the content the
// same) and makes the old places unreadable, so that a record address a
// module keeps beyond its scan call, or its pick's next step, shows.
enum class RecordMoves {
  Stay,           // records stay where they were made
  BetweenRuns,    // at the start of every run
  AlsoAtRequests  // and as each request is answered, before its answer is stored
};

struct HostOptions {
  NextTiming timing = NextTiming::AfterReturn;
  RecordMoves recordMoves = RecordMoves::Stay;
  bool hasSetPickA = true;         // false plays a host that lacks SetPickA
  bool layerBlockMissing = false;  // GetIBlk(3) returns no block
  std::set<EntityId> cloneFails;   // DLClone returns no record for these entities
  bool lean = false;               // no trace, no screen, no checks: for benchmarks
  // Lean runs only: DLScan calls this procedure in place of the one it is
  // given (the benchmark's hand-written limits, run in a command's place).
  xp::ScanProc scanInstead = nullptr;
  bool describeCalls = false;  // the trace says what each address points at (TraceCall)
  // Whether the calls a scan procedure may make (EUndraw, EDraw, DLSelect,
  // DLClone, DLErase) go into the trace: checked either way, but a large
  // drawing's scan makes millions, which only a reader of the trace needs
  // kept. Any other call, in a scan or not, is always kept.
  bool traceScanCalls = true;
  // Whether the calls made in a run go into the trace (and so into the
  // run's report) at all: checked either way. A reader of no run's trace
  // (the validator) leaves them out. Calls outside runs are always kept.
  bool traceRunCalls = true;
  // Whether another run may follow this one. Only a later run's check reads
  // what the record watch notes (HostCore::watchRecords), so after a run
  // that none follows (a script's last command) the check leaves the
  // records unwatched; a run that comes all the same checks every record.
  bool anotherRunMayFollow = true;
  int32_t regResult = 1;       // what XPRegCmd and XPUnregCmd return (given a block)
  // The most handler and step calls one run may make: a run that goes on
  // past them is cut off (Rule::RunEnds). Far more than any real chain of
  // requests; a run that never ends is stopped here.
  int maxCalls = 4096;
};

// An answer made as its request comes: the source is given the request's
// kind (kColorDialog for GetColorNr's dialog).
constexpr int32_t kColorDialog = -1;
using AnswerSource = std::function<Answer(int32_t requestKind)>;
// The same, the source also shown the request as the host puts it (its
// prompt formatted, as RunReport::requests will hold it); none for
// GetColorNr's dialog and in lean runs. What a person at a prompt answers.
using RequestSource = std::function<Answer(int32_t requestKind, const RequestSeen* request)>;

}  // namespace standin
