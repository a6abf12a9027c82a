// The inside of the stand-in host: its model (drawing, screen, undo), the
// state of the running command (frames, pending request, script), the trace,
// and one method per host operation. exported_ops.cpp forwards the plug-in's
// calls here. The public face, standin/host/host.h, owns one and drives it;
// this side knows nothing of that class.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "standin/interface/host_records.h"
#include "standin/interface/system.h"
#include "standin/model/drawing.h"
#include "standin/model/entity_mark.h"
#include "standin/model/run.h"
#include "standin/model/screen.h"
#include "standin/model/undo.h"
#include "standin/operations/record_watch.h"
#include "standin/operations/trace.h"

namespace standin {

// An answer's request that is none: GetColorNr's, or one of a lean run.
constexpr size_t kNoRequest = ~size_t{0};

// A procedure the host called: a handler, a step or the about entry. Each
// must make exactly one exit call (ReqData or CmdEnd; FormSt(…, 3) for the
// about entry) as its last host call, and return its result.
enum class FrameKind { Handler, Step, About };
struct Frame {
  FrameKind kind;
  int exits = 0;
  uint32_t exitResult = 0;
  bool endedRun = false;  // its exit was CmdEnd
  bool cancelled = false;  // a step called with a cancel: CmdEnd alone may follow
};

// A request the host has taken and not yet answered: read where the module
// keeps it, when the host answers it, as a host that queues its questions
// would. It must stay valid and unchanged until then.
struct PendingRequest {
  const xp::ReqDesc* request;
  size_t seen;  // its index in RunState::requests
};

// The scan in progress: the record handed out, and its clone once made.
struct ScanState {
  bool active = false;
  uint8_t* visited = nullptr;
  uint8_t* clone = nullptr;
  uint32_t slot = 0;
};

struct RunState {
  std::string command;  // the command's name, "about" for the about entry
  bool active = false;
  bool about = false;
  std::vector<Frame> frames;
  int framesCalled = 0;
  bool stopped = false;  // the frame cap was reached
  int cmdEnds = 0;
  std::optional<PendingRequest> pending;
  const std::vector<Answer>* answers = nullptr;  // the caller's, alive for the whole run
  size_t nextAnswer = 0;
  std::vector<AnswerMet> answersMet;  // which request each answer met (RunReport::answers)
  std::vector<RequestSeen> requests;
  std::vector<const xp::ReqDesc*> requestAddresses;  // where each lies in the module
  std::vector<FormatSeen> formatted;
  std::vector<ScanLayers> scans;
  std::vector<Violation> violations;
  std::vector<Violation> notes;
  int32_t returned = 0;
};

// The pages entity records lie on (record_pages.cpp), for every store of
// a host's drawing.
const ChunkSource* recordPages();

struct HostCore {
  // Becomes the current host; only one at a time (std::logic_error).
  // `options` are its owner's, read on every run.
  explicit HostCore(HostOptions& options);
  ~HostCore();
  HostCore(const HostCore&) = delete;
  HostCore& operator=(const HostCore&) = delete;

  // The current host's inside, which the host operations and the system
  // calls talk to; none outside any host.
  static HostCore* current();
  // A host set aside is no longer the one the operations talk to, and
  // another may be made meanwhile; made current again, it is that one (when
  // no other is).
  void setAside();
  void makeCurrent();

  HostOptions& options;

  // ---- model -----------------------------------------------------------
  Drawing drawing;
  Screen screen;
  EntityMark entityMark;  // the entities as they stood before a run, for its report
  // The records written since the last check, and the slots whose records,
  // liveness or images the run's host calls changed: what the next check
  // visits (checks.cpp), while the records are Watched. Made: every record
  // and image is as the host made it, and no module code has run since;
  // Unknown: the next check visits every record.
  enum class RecordsKnown { Made, Watched, Unknown };
  RecordsKnown recordsKnown = RecordsKnown::Made;
  RecordWatch recordWatch;
  std::vector<uint8_t> touched;  // by slot, while Watched
  std::vector<uint32_t> touchedSlots;
  // Nothing known of the records any longer: the watch stopped.
  void forgetRecords() {
    recordWatch.stop();
    recordsKnown = RecordsKnown::Unknown;
  }
  // Before module code runs: the records as the host made them are no
  // longer known to stay so. The first run's check visits every record and
  // arms the watch from there: arming before it would make a first run that
  // writes all over the drawing (a whole-drawing change, often a script's
  // only line) pay a write fault for every page on top of the check.
  void watchMadeRecords() {
    if (recordsKnown == RecordsKnown::Made) forgetRecords();
  }
  void touch(uint32_t slot) {
    if (slot < touched.size() && touched[slot] == 0) {
      touched[slot] = 1;
      touchedSlots.push_back(slot);
    }
  }
  // After a check: the watch armed for the next when this one found every
  // record as it must be, on a drawing large enough, and another run may
  // follow (HostOptions::anotherRunMayFollow: arming costs a call that
  // makes every record page read-only, which only a later check repays);
  // else stopped, the next check visiting every record. A run
  // that wrote on too many pages for the watch to pay (the fault handler
  // gave up) makes the next runs go unwatched, checked whole, as many as
  // watchPauseNext says, doubled at each such run in a row up to
  // kLongestWatchPause and back to 1 after a watched run that stayed
  // within: a script of whole-drawing changes pays the faults now and
  // then, not at every line.
  void watchRecords(bool recordsHold);
  static constexpr unsigned kLongestWatchPause = 64;
  unsigned watchPause = 0;
  unsigned watchPauseNext = 1;
  bool screenStale = false;  // a lean run left it behind the records
  UndoLog undo;
  std::vector<std::string> messages;
  int32_t pickAperture = 0;
  int updScreenToolsCalls = 0;
  std::optional<xp::SystemTime> clock;
  std::optional<int16_t> toolsCurColor;  // curColor as of the last UpdScreenTools
  // The header's fields that the tools show (curColor, curLayer), as they
  // show them now: the header as a run found it, as the host's own changes
  // (GetColorNr's dialog, AddLayer) and the last UpdScreenTools left it.
  struct ToolsShown {
    int16_t curColor = 0;
    int16_t curLayer = 0;
  } toolsShown;
  void showHeaderInTools();

  // ---- the plug-in's registration ---------------------------------------
  xp::RegBlock* block = nullptr;
  void* hostModule = nullptr;
  void* selfModuleAtRegistration = nullptr;
  bool selfModuleChanged = false;  // SelfModuleKept reported
  // selfModule still holds what XPRegCmd found there; `when` says where it
  // was found changed.
  void checkSelfModuleKept(const char* when);
  int regCalls = 0;
  int unregCalls = 0;

  // ---- the running command ----------------------------------------------
  RunState run;
  ScanState scan;
  uint32_t cookie = 0;  // makes every exit call's result distinct
  uint32_t stepValues = 0;
  Trace trace;
  std::vector<Violation> outsideRuns;

  // False in a lean run (HostOptions::lean, for benchmarks): no trace, no
  // screen, no rule checked. Every part of the host decides by this alone.
  bool checked() const { return !options.lean; }

  // ---- protocol (protocol.cpp) -------------------------------------------
  void violate(Rule rule, std::string detail = {});
  // A violation by an answer (TooFewAnswers, AnswerUnsuited): it names the
  // entry of run.answersMet, and the request that entry met.
  void violateByAnswer(Rule rule, std::string detail, size_t met, std::string why = {});
  // The call's place in the trace, or kUntraced.
  size_t beginCall(const char* op, std::initializer_list<uint32_t> args);
  static constexpr size_t kUntraced = ~size_t{0};
  size_t traceSystemCall(const char* op, std::initializer_list<uint32_t> args);
  void noteExit(uint32_t result);
  int32_t callHandler(xp::CmdProc proc, FrameKind kind);
  int32_t callStep(xp::StepProc next, int32_t flag);
  void checkPopped(FrameKind kind, uint32_t popped, uint32_t expected);
  void checkFrameEnd(const Frame& f, int32_t returned);
  // A step called with a cancel makes CmdEnd and no other call.
  void checkCancelledStep(const char* op) {
    if (run.frames.empty() || !run.frames.back().cancelled || !std::strcmp(op, "CmdEnd")) return;
    run.frames.back().cancelled = false;  // once per step
    violate(Rule::CancelEndsRun, std::string(op) + " in a step called with a cancel");
  }
  void beginRun(const std::string& command, const std::vector<Answer>& answers, bool about);
  RunReport endRun(const std::string& command, size_t traceMark);
  void drivePending();
  uint32_t nextCookie(uint32_t tag) { return tag | (++cookie & 0xffff); }

  // ---- what a traced call's words stand for (trace_text.cpp) ---------------
  void describeArguments(size_t traceIndex);
  void describeResult(size_t traceIndex);
  std::string describeAddress(uint32_t address) const;

  // ---- checks after every run (checks.cpp) --------------------------------
  void checkInvariants();
  void redrawScreen();

  // ---- entities (entity_ops.cpp) -----------------------------------------
  // The slot of the entity whose present record this is; a violation and
  // none when the address is anything else. The record just handed out by
  // the scan is by far the most common case, and is settled here, inline.
  std::optional<uint32_t> resolve(const void* record, const char* op) {
    if (scan.active && (record == scan.visited || record == scan.clone) &&
        drawing.slots[scan.slot].record == record && drawing.slots[scan.slot].live)
      return scan.slot;
    return resolveOther(record, op);
  }
  std::optional<uint32_t> resolveOther(const void* record, const char* op);
  void requireScanRecord(const void* record, const char* op, bool cloneToo) {
    if (!checked() || !scan.active) return;
    if (record == scan.visited || (cloneToo && scan.clone != nullptr && record == scan.clone))
      return;
    outOfScanRecord(op);
  }
  void outOfScanRecord(const char* op);
  std::vector<uint32_t> scanOrder;  // the slots a selection scan walks, as it began
  std::vector<uint8_t*> movedFrom;  // each slot's record before a move, kept from move to move
  // Every entity record, and every record undo keeps, to a new place, the
  // old places made unreadable (HostOptions::recordMoves); nothing when the
  // module has been handed no record since they last moved.
  void moveRecords();
  // Whether the module may hold the address of a record where it lies now:
  // set by every operation that hands one out (a scan, a pick's answer),
  // cleared by a move. (DLClone hands out a new place, but only for a record
  // of the same store, which the module was handed already.) Until one is,
  // the module can know none of the records' places (the host made them, or
  // moved them since), so a move would find nothing that staying does not:
  // an address it kept points into a chunk retired before.
  bool recordsHandedOut = false;
  int32_t dlScan(int32_t zero, xp::ScanProc proc, uint32_t flags, int32_t p1, int32_t p2);
  // A lean host keeps no screen, so its redraws end here, at one test.
  int32_t eUndraw(void* e) { return checked() ? eUndrawOnScreen(e) : 1; }
  int32_t eDraw(void* e) { return checked() ? eDrawOnScreen(e) : 1; }
  int32_t eUndrawOnScreen(void* e);
  int32_t eDrawOnScreen(void* e);
  int32_t dlSelect(void* e);
  void* dlClone(void* e);
  int32_t dlErase(void* e);
  int32_t clearSel();
  int32_t markUndo();

  // ---- requests and texts (request_ops.cpp) -------------------------------
  // The next answer for a request (its index in run.requests; kNoRequest
  // for GetColorNr or a lean run), paired with it in run.answersMet (its
  // entry's index in *met): taken, unless the caller finds otherwise; none
  // when none is left (the entry says Missing).
  const Answer* takeAnswer(int32_t requestKind, size_t seen, size_t* met);
  const RequestSource* answerSource = nullptr;  // the run's, for its length
  std::deque<Answer> madeAnswers;                    // what it made in this run
  int32_t reqData(const xp::ReqDesc* r);
  // ReqData: the request recorded, then answered now or once the
  // procedure has returned, as the timing says.
  PendingRequest recordRequest(const xp::ReqDesc* r);
  // Where the request and what it points at lie: on a stack is a break (gone
  // once the procedure returns: *kept is cleared, the noted bytes serve);
  // elsewhere outside the module's image a note. *fixed: in the image,
  // where the request is fixed data, compared after the run and across runs.
  void checkInModuleData(const xp::ReqDesc* r, size_t number, const xp::ReqDesc** kept,
                         bool* fixed);
  // Shows a taken request, stores its answer and calls its next step.
  void answerRequest(const PendingRequest& p);
  // Writes the next scripted answer where the request says; the flag its
  // next step is called with (0 answered, else cancelled).
  int32_t storeAnswer(const xp::ReqDesc& req, size_t seen);
  // A typed number, read as the request's kind asks; one the host cannot
  // read is taken as a cancel.
  int32_t storeTyped(const xp::ReqDesc& req, const Answer& a, size_t seen, size_t met);
  // An answer of any other kind that is stored, written at dest as the host
  // writes it.
  void writeAnswer(uint8_t* dest, const Answer& a, uint32_t flags);
  // Whether the module's requests and their prompt lists still hold what
  // they held when the host took them.
  void checkRequestsUnchanged();
  // The module's requests as the runs so far left them, by address: a
  // request is fixed data, the same in every run.
  struct KeptRequest {
    std::array<uint8_t, xp::request::kSize> bytes{};
    std::string promptText;
    std::optional<xp::FmtArg> arg;
  };
  std::map<const xp::ReqDesc*, KeptRequest> requestsKept;
  // Where an answer goes whose dest lay on a stack that is gone by the time
  // the host stores it: never into the host's own stack.
  std::array<uint8_t, xp::kLayerNameText + 1> answerWithoutPlace{};
  int32_t cmdEnd();
  int32_t formSt(const xp::PromptList* list, char* out);
  int32_t getColorNr();
  int32_t setVar(const char* name, const char* value);
  int32_t errorBox(const char* message);

  // ---- header, layers, registration (table_ops.cpp) -----------------------
  int32_t xpRegCmd(xp::RegBlock* b);
  int32_t xpUnregCmd(xp::RegBlock* b);
  void attachRefused();
  void moduleUnloaded();
  void* getHeaderAdr();
  int32_t getLayerNr(const char* name);
  int32_t addLayer(const char* name);
  int32_t updScreenTools();
  void* getIBlk(int32_t n);
  int32_t iBlkSvc(int32_t a, int32_t b, void* blk);
  int32_t setPickA(int32_t v);
  void systemTime(xp::SystemTime* now) const;

  // ---- a point the host can be put back to (restore_point.cpp) -------------
  // Set before a run whose line may yet be refused; restoring it puts back
  // everything a run can change in the host, and what the host wrote into
  // the module as it stored the run's answers. The small parts are copied
  // when it is set; the rest is kept as a run first reaches it, so that an
  // ordinary run pays for what it touches: an entity's layer field as a
  // scan hands the record out (the one field a module may write without a
  // host call: any other write shows on the screen or as a host byte, and
  // breaks a rule), its whole record and screen images at the first
  // operation on it or when it is picked, the selection and a variable
  // before their first change, the layer table as its own (LayerTable).
  struct RestorePoint {
    bool active = false;
    uint32_t epoch = 0;
    // By slot: epoch * 2 once its layer field is kept, + 1 once its record is.
    std::vector<uint32_t> marks;
    std::vector<int16_t> layers;  // by slot: the layer field, where kept
    struct Record {
      uint32_t slot;
      bool live;
      bool shownAsKept;  // the screen showed it once, as these bytes stand (nearly always)
      EntityBytes bytes;
      std::vector<Screen::Image> shown;  // else what it showed
    };
    std::vector<Record> records;
    HeaderBytes header{};
    size_t undoSteps = 0;
    size_t messages = 0;
    int32_t pickAperture = 0;
    int updScreenToolsCalls = 0;
    std::optional<int16_t> toolsCurColor;
    ToolsShown toolsShown;
    uint32_t cookie = 0;
    uint32_t stepValues = 0;
    bool selfModuleChanged = false;
    std::map<const xp::ReqDesc*, KeptRequest> requestsKept;
    std::optional<std::vector<EntityId>> selection;
    std::map<std::string, std::optional<std::string>> variables;
    // Each place in the module's image that the host stored an answer in
    // (the answer variables, which the module's prompts show again), as it
    // was before: in the order stored.
    struct ModuleBytes {
      uint8_t* at;
      std::vector<uint8_t> bytes;
    };
    std::vector<ModuleBytes> moduleBytes;
  } restore;
  void setRestorePoint();
  void restoreToPoint();
  void dropRestorePoint();
  // The parts kept as a run reaches them.
  void keepLayerField(uint32_t slot) {
    if (restore.active && restore.marks[slot] >> 1 != restore.epoch) keepLayerOf(slot);
  }
  // Only runs come between setting a point and restoring or dropping it:
  // no slot is added meanwhile.
  void keepLayerOf(uint32_t slot);
  void keepRecord(uint32_t slot) {
    if (restore.active && restore.marks[slot] != (restore.epoch << 1 | 1)) keepRecordOf(slot);
  }
  void keepRecordOf(uint32_t slot);
  void keepSelection() {
    if (restore.active && !restore.selection) restore.selection = drawing.selection.ids();
  }
  void keepVariable(const std::string& name);
  // Before the host writes n bytes of an answer at `at`.
  void keepModuleBytes(void* at, size_t n);
};

// The UTC time of a local time at the given offset from UTC.
xp::SystemTime utcFromLocal(int year, int month, int day, int hour, int minute,
                            int utcOffsetMinutes);

// One host call: traced and checked against the protocol unless lean. A
// system call (SystemCall below) is traced alike and checked against nothing.
class HostCall {
 public:
  struct System {};
  HostCall(HostCore& h, const char* op, std::initializer_list<uint32_t> args)
      : h_(h), index_(h.checked() ? h.beginCall(op, args) : kNone) {}
  HostCall(HostCore& h, const char* op, std::initializer_list<uint32_t> args, System)
      : h_(h), index_(h.checked() ? h.traceSystemCall(op, args) : kNone) {}
  template <typename T>
  T ret(T v) {
    if (index_ != kNone) {
      h_.trace.setResult(index_, word(v));
      if (h_.options.describeCalls) h_.describeResult(index_);
    }
    return v;
  }

 private:
  static constexpr size_t kNone = HostCore::kUntraced;
  HostCore& h_;
  size_t index_;
};

// A traced system call of the current host; none outside any host.
struct SystemCall {
  std::optional<HostCall> call;
  SystemCall(const char* op, std::initializer_list<uint32_t> args) {
    if (HostCore* host = HostCore::current()) call.emplace(*host, op, args, HostCall::System{});
  }
  template <typename T>
  T ret(T v) {
    return call ? call->ret(v) : v;
  }
};

}  // namespace standin
