/*
 * Runs a command on the host and then on the model, and returns the differences as text, empty
 * when both agree. The centre is step(): once both have run, it takes over the bytes the host may
 * choose, and then compares state, request addresses, scans and undo steps. The model's state, the
 * answers and the addresses seen live on from step to step, so a run is judged on top of those
 * before it. After a change to the host by hand, adoptHostState() must come before the next step,
 * or the change shows up as a difference.
 */
#include "model/session.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <optional>
#include <sstream>

#include "model/generate.h"

namespace orvel_model {

namespace {

std::string hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%x", v);
  return buf;
}

// Lists the first eight differing offsets at most, to keep a failure readable. Both buffers must
// have n bytes, so callers with buffers of varying length compare the sizes first.
std::string bytesDiff(const uint8_t* want, const uint8_t* got, size_t n) {
  std::ostringstream o;
  int shown = 0;
  for (size_t i = 0; i < n && shown < 8; ++i)
    if (want[i] != got[i]) {
      o << " [" << i << "] model " << hex(want[i]) << " host " << hex(got[i]) << ";";
      ++shown;
    }
  return o.str();
}

// The host's mark of its entities against a copy taken beside it: the
// fields it tells afterwards, at the mark and now, must be the copy's and
// the host's own.
class MarkedEntities {
 public:
  // The copy and the mark must describe the same moment, so nothing may change the host between
  // the loop and markEntities().
  explicit MarkedEntities(standin::Host& host) : host_(host) {
    atMark_.reserve(host.entityCount());
    host.forEachEntity(
        [this](standin::EntityId id, const standin::EntityFields& f) { atMark_.emplace(id, f); });
    mark_ = host.markEntities();
  }
  // Checks the mark in two directions: what it tells must be true, and what it tells must be
  // exactly the entities that changed. It drops the mark at the end, so it is meant for one call
  // per object.
  std::string disagreement(const std::string& what) {
    std::string problems;
    std::map<standin::EntityId, standin::EntityFields> told;  // the mark's, of those it tells
    host_.forEachEntitySince(mark_, [&](standin::EntityId id, const standin::EntityFields* then,
                                        const standin::EntityFields* now) {
      auto it = atMark_.find(id);
      // A null "then" has to mean that the entity did not exist at the mark. If the two disagree
      // on that, the first half is already true, so it->second is not read for an id missing from
      // the copy.
      if ((then != nullptr) != (it != atMark_.end()) || (then != nullptr && !(*then == it->second)))
        problems += what + ": the mark tells entity " + std::to_string(id) +
                    " other than it stood at the mark\n";
      // The same for the present: "now" is null exactly when the entity is no longer live, and
      // host_.fields(id) is reached only for a live one.
      if ((now != nullptr) != host_.isLive(id) || (now != nullptr && !(*now == host_.fields(id))))
        problems += what + ": the mark tells entity " + std::to_string(id) +
                    " other than it stands\n";
      // Just the key counts here; the value stays a default one.
      told[id] = standin::EntityFields{};
    });
    // Every entity that changed is told, and only those.
    std::map<standin::EntityId, bool> changed;
    // An entity from the copy has changed if it is gone or its fields differ. isLive() is asked
    // first, so that fields() is not called for an erased entity.
    for (const auto& [id, f] : atMark_)
      changed[id] = !host_.isLive(id) || !(host_.fields(id) == f);
    // Entities made since the mark count as changed. One both made and erased since then is in
    // neither list, so this check does not ask whether it was told.
    for (standin::EntityId id : host_.liveEntities())
      if (!atMark_.count(id)) changed[id] = true;
    for (const auto& [id, differs] : changed)
      if (differs != (told.count(id) != 0))
        problems += what + ": entity " + std::to_string(id) +
                    (differs ? " changed, and the mark does not tell it\n"
                             : " is as it was, and the mark tells it\n");
    host_.dropEntityMark();
    return problems;
  }

 private:
  standin::Host& host_;
  std::unordered_map<standin::EntityId, standin::EntityFields> atMark_;
  uint64_t mark_ = 0;
};

// Renders an answer for the history of a failing case. Reals are shown as bits, which keeps -0
// (0x80000000) apart from +0 (0x0) and one NaN from another. Text over 40 characters is cut and
// followed by its full length, as in ...(300).
std::string describeAnswer(const Answer& a) {
  using K = Answer::Kind;
  std::ostringstream o;
  switch (a.kind) {
    case K::Integer:
      o << "int " << a.integer;
      break;
    case K::Real:
      o << "real " << hex(a.realBits);
      break;
    case K::Text:
      o << "text \""
        << (a.text.size() > 40 ? a.text.substr(0, 40) + "...(" + std::to_string(a.text.size()) + ")"
                               : a.text)
        << "\"";
      break;
    case K::RawBytes:
      o << "raw \"" << a.text << "\"";
      break;
    case K::Pick:
      o << "pick " << (a.pick ? std::to_string(*a.pick) : "nothing");
      break;
    case K::Selection: {
      o << "select {";
      for (EntityId id : a.selection) o << id << " ";
      o << "}";
      break;
    }
    case K::Cancel:
      o << "cancel " << a.integer;
      break;
    case K::Typed:
      o << "typed \"" << a.text << "\"";
      break;
    case K::Color:
      o << "colour " << a.integer;
      if (a.curColorAfter) o << " leaving curColor " << *a.curColorAfter;
      break;
  }
  return o.str();
}

}  // namespace

// Gives one line per run, such as "C2LS | int 3 | cancel -1".
std::string describeRun(const std::string& command, const std::vector<Answer>& script) {
  std::string s = command;
  for (const Answer& a : script) s += " | " + describeAnswer(a);
  return s;
}

// The host and its options are in place before the plug-in is loaded. After a failed load the
// reason is in loadError_ and the model has not taken over the host's state, so callers ask
// loaded() first.
Session::Session(standin::NextTiming timing, bool lean) : host_(std::make_unique<standin::Host>()) {
  host_->options.timing = timing;
  host_->options.lean = lean;
  plugin_ = standin::loadPlugin(standin::defaultPluginPath(), &loadError_);
  if (plugin_.ok()) adoptHostState();
}

// The plug-in goes first, while the host still exists: a module may call the host as it is
// detached, as host_answers.c does with XPUnregCmd.
Session::~Session() {
  if (plugin_.ok()) standin::unloadPlugin(plugin_);
  host_.reset();
}

// Gives the same conditions to both sides: world_ is what apply() is told, the options and the
// clock are what the plug-in meets. Setting one without the other would make the model expect a
// different run.
void Session::setWorld(const World& world) {
  world_ = world;
  host_->options.hasSetPickA = world.hasSetPickA;
  host_->options.layerBlockMissing = world.layerBlockMissing;
  host_->options.cloneFails = world.cloneFails;
  host_->setClockUtc(world.clock);
}

// Overwrites the model's state with the host's, but leaves answers_, world_ and destOf_ alone,
// since the loaded plug-in keeps its answer variables too.
void Session::adoptHostState() {
  standin::DrawingState s = host_->snapshot();
  model_.entities = s.entities;
  model_.header = s.header;
  model_.layerBlock = s.layerBlock;
  model_.selection = host_->selection();
  model_.variables = host_->variables();
  model_.pickAperture = host_->pickAperture();
  model_.messages = host_->messages();
}

// The order of the steps matters: entities are drawn to suit the layer table, and the selection
// and the world are drawn from the ids the host gave them. Adding or moving a draw changes the
// case that a seed stands for.
void Session::randomize(Rng& rng) {
  LayerTable table = randomLayerTable(rng);
  host_->setLayers(table.layers, table.nextLayerNr);
  std::vector<EntityId> ids;
  for (const auto& f : randomEntities(rng, table)) ids.push_back(host_->addEntity(f));
  // Half the time the two numbers come from a small range, otherwise from the low 16 bits of a
  // random word, so that both likely and extreme values occur.
  host_->setHeaderBits(static_cast<int16_t>(rng.chance(1, 2) ? rng.range(-1, 255) : rng.next32()),
                       static_cast<int16_t>(rng.chance(1, 2) ? rng.range(0, 300) : rng.next32()),
                       randomFloatBits(rng));
  std::vector<EntityId> sel;
  for (EntityId id : ids)
    if (rng.chance(1, 4)) sel.push_back(id);
  host_->setSelection(sel);
  if (rng.chance(1, 2)) host_->setVariable("A", "preset");
  setWorld(randomWorld(rng, ids));
  // Comes last, so that the model starts from the finished set-up.
  adoptHostState();
}

// Compares entities by position, so their order counts as well as their bytes. When the counts
// differ, the entities are not compared one by one, as a single missing one would shift the rest.
std::string Session::compareAll(bool variablesToo) {
  std::ostringstream o;
  standin::DrawingState s = host_->snapshot();
  if (s.entities.size() != model_.entities.size()) {
    o << "entity count: model " << model_.entities.size() << " host " << s.entities.size() << "\n";
  } else {
    for (size_t i = 0; i < s.entities.size(); ++i) {
      const auto& [mid, mb] = model_.entities[i];
      const auto& [hid, hb] = s.entities[i];
      if (mid != hid)
        o << "entity " << i << ": model id " << mid << " host id " << hid << "\n";
      else if (mb != hb)
        o << "entity " << mid << ":" << bytesDiff(mb.data(), hb.data(), mb.size()) << "\n";
    }
  }
  if (s.header != model_.header)
    o << "header:" << bytesDiff(model_.header.data(), s.header.data(), s.header.size()) << "\n";
  if (s.layerBlock != model_.layerBlock) {
    // The sizes must agree before bytesDiff() may read both blocks to the same length.
    if (s.layerBlock.size() != model_.layerBlock.size())
      o << "layer block size: model " << model_.layerBlock.size() << " host " << s.layerBlock.size()
        << "\n";
    else
      o << "layer block:"
        << bytesDiff(model_.layerBlock.data(), s.layerBlock.data(), s.layerBlock.size()) << "\n";
  }
  if (host_->selection() != model_.selection) {
    o << "selection: model {";
    for (EntityId id : model_.selection) o << id << " ";
    o << "} host {";
    for (EntityId id : host_->selection()) o << id << " ";
    o << "}\n";
  }
  if (host_->variables().size() != model_.variables.size() ||
      (variablesToo && host_->variables() != model_.variables)) {
    o << "variables: model {";
    for (const auto& [k, v] : model_.variables) o << "\"" << k << "\"=\"" << v << "\" ";
    o << "} host {";
    for (const auto& [k, v] : host_->variables()) o << "\"" << k << "\"=\"" << v << "\" ";
    o << "}\n";
  }
  if (host_->pickAperture() != model_.pickAperture)
    o << "pick aperture: model " << model_.pickAperture << " host " << host_->pickAperture()
      << "\n";
  // The texts are compared but just the counts printed: equal numbers in this line mean that the
  // wording or the order differs.
  if (host_->messages() != model_.messages)
    o << "messages: model " << model_.messages.size() << " host " << host_->messages().size()
      << "\n";
  return o.str();
}

// The host runs before the model, because the model then needs the host's choice of some bytes.
// With compare false both still run and the model keeps up, but nothing is checked and the result
// is empty.
std::string Session::step(const std::string& command, const std::vector<Answer>& script,
                          Rng* undoRng, bool compare) {
  // What undo must bring back; copied only where a step may be undone.
  ExpectedState before;
  if (undoRng && compare && shapeOf(command).undoable) {
    before.entities = model_.entities;
    before.header = model_.header;
    before.layerBlock = model_.layerBlock;
  }
  // Read before the run, since the check below is on the number of steps added, not on the total.
  size_t undoBefore = host_->undoSteps();
  std::optional<MarkedEntities> marked;
  // The mark has to be set before the run and read right after it, before anything else touches
  // the host.
  if (compare && checkMarks) marked.emplace(*host_);
  standin::RunReport report = host_->run(command, script);
  std::string markProblems = marked ? marked->disagreement(command) : "";
  // Changes model_ and answers_ in place; ex holds what cannot be read from that state, such as
  // whether the run reached its action.
  Expectation ex = apply(command, script, world_, answers_, model_);
  if (!model_.blockBytesFromHost.empty()) {
    // The host bytes of a record AddLayer made are the host's to choose.
    standin::DrawingState s = host_->snapshot();
    // The index is checked against both blocks, since they may differ in size; compareAll()
    // reports that below. This is done before the early return, as otherwise the bytes would
    // differ in a later compared step.
    for (size_t at : model_.blockBytesFromHost)
      if (at < s.layerBlock.size() && at < model_.layerBlock.size())
        model_.layerBlock[at] = s.layerBlock[at];
    model_.blockBytesFromHost.clear();
  }
  if (!compare) return {};

  std::string problems = markProblems;
  if (!report.ok()) problems += "host rules broken:\n" + report.describe() + "\n";
  // The variables in full only where they may change (and on every run that
  // has the host's checks on); their count always.
  bool macro = command == "GVD" || command == "GDATE" || command == "GCOL" || command == "GCOLE";
  problems += compareAll(macro || !host_->options.lean);
  problems += checkDestinations(command, report);
  if (!ex.stretchShown.empty() && !report.requests.empty() &&
      report.requests[0].shown != ex.stretchShown)
    problems +=
        "STRFACT showed \"" + report.requests[0].shown + "\", model \"" + ex.stretchShown + "\"\n";
  // One scan at most is accepted, and none passes. The layer table must be as the model says both
  // when the scan starts and when it ends, which shows whether the table was changed before,
  // during or after it.
  if (ex.layersDuringScan) {
    if (report.scans.size() > 1)
      problems += command + " made " + std::to_string(report.scans.size()) + " scans\n";
    for (const standin::ScanLayers& seen : report.scans)
      if (seen.atStart != *ex.layersDuringScan || seen.atEnd != *ex.layersDuringScan)
        problems += command + "'s scan found the layer table other than the model says\n";
  }
  // With 3 steps before, a run that reaches its action and opens a step must leave 4; one
  // cancelled earlier must leave 3.
  size_t wantSteps = undoBefore + (ex.reachedAction && ex.opensUndoStep ? 1 : 0);
  if (host_->undoSteps() != wantSteps)
    problems += "undo steps: model " + std::to_string(wantSteps) + " host " +
                std::to_string(host_->undoSteps()) + "\n";
  // Undo is tried only after a run without differences, so that its report is not mixed with
  // theirs.
  if (problems.empty() && undoRng && ex.reachedAction && ex.opensUndoStep && undoRng->chance(1, 2))
    problems += checkUndo(before, command, script, *undoRng);
  return problems;
}

// Reads from each request the address its answer goes to and holds it against destOf_, which is
// kept for the whole session: the first address seen for a variable binds later commands as well.
std::string Session::checkDestinations(const std::string& command,
                                       const standin::RunReport& report) {
  const CommandShape& shape = shapeOf(command);
  std::string problems;
  // A cancelled run makes fewer requests than the command has variables, so the loop stops at the
  // shorter list.
  for (size_t i = 0; i < report.requests.size() && i < shape.vars.size(); ++i) {
    std::string var = shape.vars[i];
    uint32_t dest;
    // The address starts at an odd offset in the request's bytes, so it is copied out and not read
    // through a uint32_t pointer.
    std::memcpy(&dest, report.requests[i].bytes.data() + 13, 4);
    if (var.empty()) continue;
    // For a known variable emplace() changes nothing and returns the old entry, so the first
    // address stays the measure.
    auto [it, fresh] = destOf_.emplace(var, dest);
    if (!fresh && it->second != dest)
      problems += command + " request " + std::to_string(i + 1) + " stores " + var +
                  " elsewhere than before\n";
    // Comparing a new entry with the others is enough, as those were compared with one another
    // when they were added.
    if (fresh)
      for (const auto& [other, at] : destOf_)
        if (other != var && at == dest) problems += var + " and " + other + " share one address\n";
  }
  return problems;
}

// Undoes the step just opened and expects the entities, header and layer block of before.
// Variables, messages and pick aperture stay in the model as the run left them, so undo is not
// expected to take them back.
std::string Session::checkUndo(const ExpectedState& before, const std::string& command,
                               const std::vector<Answer>& script, Rng& rng) {
  std::optional<MarkedEntities> marked;
  if (checkMarks) marked.emplace(*host_);
  if (!host_->undo()) return "undo: no step to undo\n";
  standin::DrawingState s = host_->snapshot();
  std::string problems = marked ? marked->disagreement("undo") : "";
  if (s.entities != before.entities || s.header != before.header ||
      s.layerBlock != before.layerBlock) {
    // The earlier drawing is put into the model for a moment, so that compareAll() can describe
    // the difference. The host's own selection goes in with it to keep that out of the report;
    // afterwards the model is put back.
    ExpectedState afterRun = model_;
    model_.entities = before.entities;
    model_.header = before.header;
    model_.layerBlock = before.layerBlock;
    model_.selection = host_->selection();
    problems = "undo did not restore the drawing:\n" + compareAll();
    model_ = afterRun;
    return problems;
  }
  // The drawing is as before the run; the selection after an undo is the
  // host's own business.
  model_.entities = before.entities;
  model_.header = before.header;
  model_.layerBlock = before.layerBlock;
  model_.selection = host_->selection();
  if (rng.chance(1, 2)) {
    // Passing no generator means that this second run is not undone in turn, which ends the
    // recursion. Its answers start from what the first run left in answers_.
    std::string again = step(command, script, nullptr, true);
    if (!again.empty()) problems = "after undo, running " + command + " again:\n" + again;
  }
  return problems;
}

}  // namespace orvel_model
