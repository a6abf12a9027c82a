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
// The plug-in reaches this model through the host operations
// (standin/operations/exported_ops.cpp), which forward to the current host's
// inside, HostCore; a Host owns one, and front ends (tests, the command-line
// tool, the loaders) drive it through this class alone. What a run takes and
// gives (answers, reports, violations, options) is standin/model/run.h.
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
#include "standin/model/request_kinds.h"
#include "standin/model/run.h"

namespace standin {

struct HostCore;  // standin/operations/host_core.h

class Host {
 public:
  Host();  // an empty drawing; becomes the host that the operations talk to
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  static Host* current();
  // One host at a time is the one the operations talk to (a new one
  // becomes it, and throws std::logic_error while another is): a host set
  // aside no longer is, so that another may be made, and is again when
  // made current (throwing while another is). A host made ready, then set
  // aside until a module is loaded into it.
  void setAside();
  void makeCurrent();
  HostOptions options;

  // Whether an address lies where entity records lay before they last moved
  // (RecordMoves), unreadable now. Safe in a fault handler.
  static bool formerRecordPlace(const void* address);
  // Takes a write fault at a record page the host watches (for the check
  // after a run): the page noted and made writable, so that the write goes
  // on; false for any other address. For a fault handler installed over the
  // host's own, which must hand every write fault here first.
  static bool tookRecordWrite(const void* address);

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
  void snapshot(DrawingState* into) const;  // the same, into storage kept from before
  bool matches(const DrawingState& st) const;  // snapshot() == st, without the copy

  // ---- what changed of the entities --------------------------------------
  // Marks the entities as they stand, to be told later as they were: the
  // host keeps what it needs at the cost of what changes from here on, not
  // a copy of the drawing (standin/model/entity_mark.h). A new mark
  // replaces the last; the number tells them apart.
  uint64_t markEntities();
  void dropEntityMark();
  // Every entity that differs now from the mark (its fields, or whether it
  // is live), in drawing order: its fields at the mark (null when it was not
  // live then) and now (null when it is not live now). std::logic_error
  // when `mark` is not the mark that stands.
  using EntitySinceMark =
      std::function<void(EntityId, const EntityFields* then, const EntityFields* now)>;
  void forEachEntitySince(uint64_t mark, const EntitySinceMark& visit);

  // ---- undo ---------------------------------------------------------------
  size_t undoSteps() const;
  bool undo();  // undoes the newest step; false when there is none

  // ---- a point to come back to --------------------------------------------
  // From setRestorePoint on, the host keeps what runs change, so that
  // restore() puts it back exactly as it stood then: entity records and
  // what the screen shows of them, the layer table, the header, variables,
  // the selection, undo steps, messages, the pick aperture, what the tools
  // show, the requests seen, and the answers it stored in the module's
  // image. Cheap to set: a run keeps what it reaches as it reaches it. Only runs may come between the point and restore() or
  // dropRestorePoint(), which keeps what they changed. Not for lean hosts.
  void setRestorePoint();
  void restore();
  void dropRestorePoint();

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
  // What the loader tells the host before it runs the module's code outside
  // a run (its initialisers, its entry point): records as the host made
  // them are watched from here on, so that the check after the next run
  // visits only those written meanwhile.
  void moduleCodeMayRun();
  // Host rules broken outside any run: by the entry point at load or unload,
  // or by host calls made when no command was running.
  const std::vector<Violation>& violationsOutsideRuns() const;

  // Runs a command by name (upper case) with its scripted answers; the
  // report's violations say which host rule broke, if any.
  RunReport run(const std::string& command, const std::vector<Answer>& answers = {});
  // The same, with each answer made as its request comes (AnswerSource,
  // standin/model/run.h).
  static constexpr int32_t kColorDialog = standin::kColorDialog;
  using AnswerSource = standin::AnswerSource;
  RunReport run(const std::string& command, const AnswerSource& source);
  // The same, the source shown each request (RequestSource).
  using RequestSource = standin::RequestSource;
  RunReport runAsking(const std::string& command, const RequestSource& source);
  RunReport runAbout();

  // The host calls made outside any run (loading, unloading, stray calls)
  // since the last clear; each run's calls are handed to its report.
  const std::vector<TraceCall>& trace() const;
  void clearTrace();


 private:
  // The host's inside (standin/operations/host_core.h): its model, the
  // running command, and one method per host operation. It knows nothing
  // of this class; the options are this class's, read by it.
  std::unique_ptr<HostCore> impl_;
};

}  // namespace standin
