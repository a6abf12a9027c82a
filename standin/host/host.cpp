// The stand-in host's public face: setting up the drawing, reading it back,
// undo, and running the plug-in's commands.
#include "standin/host/host.h"

#include <cstring>
#include <stdexcept>

#include "standin/model/record_layout.h"
#include "standin/operations/host_core.h"
#include "standin/operations/platform_port.h"

namespace standin {

namespace {
// The one host that the operations talk to, or null when none is. It does not own the host: the
// constructor and makeCurrent set it, setAside and the destructor clear it.
Host* currentHost = nullptr;
}

// ---- the host ----------------------------------------------------------------

Host::Host() : impl_(std::make_unique<HostCore>(options)) { currentHost = this; }

Host::~Host() {
  // Only the current host clears the pointer, so destroying a host that was set aside leaves
  // another, current one in place. This runs before impl_ is destroyed, so current() no longer
  // gives this host while its core is torn down.
  if (currentHost == this) currentHost = nullptr;
}

Host* Host::current() { return currentHost; }

void Host::setAside() {
  impl_->setAside();
  if (currentHost == this) currentHost = nullptr;
}

void Host::makeCurrent() {
  // The core goes first: when it throws because another host is current, the next line is not
  // reached and currentHost stays as it was.
  impl_->makeCurrent();
  currentHost = this;
}


void Host::reserveEntities(size_t entities, EntityId highestId) {
  impl_->drawing.reserve(entities, highestId);
  // The drawing is told how many entities are to come, the screen the total: with 100 slots held
  // and 50 to come, it gets 150. Dead slots count too, as the screen is addressed by slot.
  impl_->screen.reserve(impl_->drawing.slots.size() + entities);
}

EntityId Host::addEntity(const EntityFields& f) {
  EntityId id = impl_->drawing.freshId();
  addEntity(id, f);
  return id;
}

void Host::addEntity(EntityId id, const EntityFields& f) {
  // Made by the host; a watch would not know the slot.
  if (impl_->recordsKnown == HostCore::RecordsKnown::Watched) impl_->forgetRecords();
  // The slot is an index, so the record is looked up through it only after add has returned and
  // the slot list has its new entry.
  uint32_t slot = impl_->drawing.add(id, f);
  impl_->screen.draw(slot, impl_->drawing.slots[slot].record);  // loading draws every entity once
}

void Host::setLayers(const std::vector<LayerSpec>& layers, int16_t nextLayerNr) {
  impl_->drawing.layers.build(layers, nextLayerNr);
}
void Host::setLayerBlockBytes(std::vector<uint8_t> block) {
  impl_->drawing.layers.setRaw(std::move(block));
}

void Host::setHeader(int16_t curColor, int16_t curLayer, float inchesPerUnit) {
  uint32_t bits;
  // The float's bit pattern is copied, not its value converted: 1.0f becomes 0x3F800000, not 1.
  // Both setters so store the header field in the same form, the one inchesPerUnitBits() reads
  // back.
  std::memcpy(&bits, &inchesPerUnit, sizeof bits);
  setHeaderBits(curColor, curLayer, bits);
}
void Host::setHeaderBits(int16_t curColor, int16_t curLayer, uint32_t inchesPerUnitBits) {
  uint8_t* h = impl_->drawing.header();
  storeAt(h, xp::header::kCurColor, curColor);
  storeAt(h, xp::header::kCurLayer, curLayer);
  storeAt(h, xp::header::kInchesPerUnit, inchesPerUnitBits);
}

void Host::setSelection(const std::vector<EntityId>& ids) { impl_->drawing.selection.set(ids); }
void Host::setVariable(const std::string& name, const std::string& value) {
  impl_->drawing.variables[name] = value;
}
void Host::setClockUtc(const xp::SystemTime& utc) { impl_->clock = utc; }
void Host::setClockLocal(int year, int month, int day, int hour, int minute, int utcOffsetMinutes) {
  impl_->clock = utcFromLocal(year, month, day, hour, minute, utcOffsetMinutes);
}

std::vector<EntityId> Host::liveEntities() const {
  std::vector<EntityId> out;
  // Slots keep their place when an entity dies, so the dead ones are skipped here and the rest
  // come out in slot order.
  for (const Slot& s : impl_->drawing.slots)
    if (s.live) out.push_back(s.id);
  return out;
}
size_t Host::entityCount() const {
  size_t n = 0;
  // A live flag adds 1 and a dead one 0: slots live, dead, live give 2.
  for (const Slot& s : impl_->drawing.slots) n += s.live;
  return n;
}
void Host::forEachEntity(const std::function<void(EntityId, const EntityFields&)>& visit) const {
  for (const Slot& s : impl_->drawing.slots)
    if (s.live) visit(s.id, readFields(s.record));
}
bool Host::isLive(EntityId id) const {
  std::optional<uint32_t> slot = impl_->drawing.slotOf(id);
  // An id without a slot ends the test before the slot is dereferenced. An id that has a slot may
  // still be dead, hence the second test.
  return slot && impl_->drawing.slots[*slot].live;
}
EntityFields Host::fields(EntityId id) const {
  return readFields(impl_->drawing.slotOfKnown(id).record);
}
EntityBytes Host::recordBytes(EntityId id) const {
  EntityBytes b;
  // The caller gets its own copy, which stays as it is when the record is later written or moved;
  // recordAddress gives the record itself.
  std::memcpy(b.data(), impl_->drawing.slotOfKnown(id).record, kEntitySize);
  return b;
}
// The result is null for an id without a slot and for a dead entity. The records are forgotten
// before the lookup, so even a call that returns null has that effect. Only the Made state needs
// it; the other states are left as they are.
void* Host::recordAddress(EntityId id) {
  // Whoever holds it may write the record: the host no longer knows it as made.
  if (impl_->recordsKnown == HostCore::RecordsKnown::Made) impl_->forgetRecords();
  std::optional<uint32_t> slot = impl_->drawing.slotOf(id);
  return slot && impl_->drawing.slots[*slot].live ? impl_->drawing.slots[*slot].record : nullptr;
}
std::vector<LayerSpec> Host::layers() const { return impl_->drawing.layers.layers(); }
std::vector<uint8_t> Host::layerBlock() const { return impl_->drawing.layers.copy(); }
size_t Host::layersFromDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                                  std::vector<LayerSpec>* aFrom, std::vector<LayerSpec>* bFrom) {
  return LayerTable::layersFromDifference(a, b, aFrom, bFrom);
}
Host::LayerTableMark Host::layerTableMark() const { return impl_->drawing.layers.mark(); }
size_t Host::layersSince(const LayerTableMark& mark, std::vector<LayerSpec>* was,
                         std::vector<LayerSpec>* is) const {
  return impl_->drawing.layers.layersSince(mark, was, is);
}
bool Host::layerBlockChangedSince(const LayerTableMark& mark) const {
  return impl_->drawing.layers.changedSince(mark);
}
std::vector<LayerSpec> Host::layersOfBlock(const std::vector<uint8_t>& block) {
  // layersFrom wants a place for this result; the parse starts at 0 and covers the whole block, so
  // it is not used.
  size_t first;
  return LayerTable::layersFrom(block.data(), block.size(), 0, &first);
}
int16_t Host::nextLayerNr() const { return impl_->drawing.layers.nextLayerNr(); }
int16_t Host::curColor() const {
  return loadAt<int16_t>(impl_->drawing.header(), xp::header::kCurColor);
}
int16_t Host::curLayer() const {
  return loadAt<int16_t>(impl_->drawing.header(), xp::header::kCurLayer);
}
uint32_t Host::inchesPerUnitBits() const {
  return loadAt<uint32_t>(impl_->drawing.header(), xp::header::kInchesPerUnit);
}
// This is the host's own map, not a copy: a later setVariable shows through the reference, and it
// ends with the host.
const std::map<std::string, std::string>& Host::variables() const {
  return impl_->drawing.variables;
}
std::vector<EntityId> Host::selection() const { return impl_->drawing.selection.ids(); }
int32_t Host::pickAperture() const { return impl_->pickAperture; }
std::vector<std::string> Host::messages() const { return impl_->messages; }
DrawingState Host::snapshot() const { return impl_->drawing.snapshot(); }
void Host::snapshot(DrawingState* into) const { impl_->drawing.snapshot(into); }
bool Host::matches(const DrawingState& st) const { return impl_->drawing.matches(st); }

bool Host::formerRecordPlace(const void* address) { return inRetiredRecordPages(address); }
bool Host::tookRecordWrite(const void* address) { return takeRecordWrite(address); }

uint64_t Host::markEntities() { return impl_->entityMark.take(impl_->drawing, impl_->screen); }
void Host::dropEntityMark() { impl_->entityMark.drop(impl_->screen); }
void Host::forEachEntitySince(uint64_t mark, const EntitySinceMark& visit) {
  // Zero is refused by itself, so it can serve a caller as "no mark" whatever number() gives. The
  // check comes before any visit, so a stale mark reports nothing.
  if (mark == 0 || mark != impl_->entityMark.number())
    throw std::logic_error("the entities were marked again, or the mark was dropped");
  impl_->entityMark.forEach(impl_->drawing, impl_->screen, visit);
}

size_t Host::undoSteps() const { return impl_->undo.steps(); }
bool Host::undo() {
  // With no step to undo, nothing else is touched: the screen and what is known of the records
  // stay as they were.
  if (!impl_->undo.undoNewest(impl_->drawing)) return false;
  // Undo changes the drawing outside a run, so what the host knew of its records no longer holds.
  // The screen follows: a checked host redraws it at once, another only notes that it is stale.
  impl_->forgetRecords();
  if (impl_->checked())
    impl_->redrawScreen();
  else
    impl_->screenStale = true;
  return true;
}

void Host::setRestorePoint() { impl_->setRestorePoint(); }
void Host::restore() {
  // The restore point holds one mark per slot. With 10 slots at the point and one entity added
  // since, 10 differs from 11 and this throws before anything is put back.
  if (impl_->restore.marks.size() != impl_->drawing.slots.size())
    throw std::logic_error("entities were added since the restore point");
  impl_->restoreToPoint();
}
void Host::dropRestorePoint() { impl_->dropRestorePoint(); }

bool Host::registered() const { return impl_->block != nullptr; }
void Host::moduleCodeMayRun() { impl_->watchMadeRecords(); }
void Host::attachRefused() { impl_->attachRefused(); }
void Host::moduleUnloaded() { impl_->moduleUnloaded(); }
const xp::RegBlock* Host::block() const { return impl_->block; }
void* Host::selfModuleAtRegistration() const { return impl_->selfModuleAtRegistration; }
std::optional<int16_t> Host::toolsCurColor() const { return impl_->toolsCurColor; }
void* Host::hostModule() const { return impl_->hostModule; }
int Host::regCalls() const { return impl_->regCalls; }
int Host::unregCalls() const { return impl_->unregCalls; }
const std::vector<Violation>& Host::violationsOutsideRuns() const { return impl_->outsideRuns; }

namespace {

// The names of the registered list: each ended by NUL, the list by an
// empty name. Read with a bound, in case the list is broken, and byte by
// byte as the module's memory is, also past the end of an instrumented
// module's own array (a list without its end, which the validator reports).
[[gnu::no_sanitize_address]] std::vector<std::string> readNames(const char* list) {
  std::vector<std::string> out;
  if (list == nullptr) return out;
  constexpr size_t kLongestList = 64 * 1024;
  const volatile char* bytes = list;
  size_t at = 0;
  // For the bytes A, NUL, B, C, NUL, NUL the position goes 0, 1, 2, 4, 5 and the result is "A" and
  // "BC". A name still open at the bound is kept, cut off there.
  while (at < kLongestList && bytes[at] != 0) {
    std::string name;
    while (at < kLongestList && bytes[at] != 0) name.push_back(bytes[at++]);
    out.push_back(std::move(name));
    ++at;
  }
  return out;
}

// The position of `name` in the registered list, read as readNames reads
// it (bounded, byte by byte, past an instrumented module's own array),
// without a copy of the list: this runs for every run. The last one of the
// name, as a list that holds it twice gives it.
[[gnu::no_sanitize_address]] std::optional<size_t> findName(const char* list,
                                                            const std::string& name) {
  if (list == nullptr) return std::nullopt;
  constexpr size_t kLongestList = 64 * 1024;
  const volatile char* bytes = list;
  std::optional<size_t> found;
  size_t at = 0;
  for (size_t i = 0; at < kLongestList && bytes[at] != 0; ++i) {
    size_t n = 0;
    bool same = true;
    // The loop goes on after a mismatch, because n must reach the name's full length for the step
    // to the next name. Testing n against name.size() first keeps name[n] in range.
    for (; at + n < kLongestList && bytes[at + n] != 0; ++n)
      same = same && n < name.size() && bytes[at + n] == name[n];
    // The length test turns down a listed name that is only the start of the one sought: "AR"
    // matches "ARC" for both its letters, but 2 is not 3. A later match overwrites an earlier one.
    if (same && n == name.size()) found = i;
    at += n + 1;
  }
  return found;
}

}  // namespace

std::vector<std::string> Host::commandNames() const {
  return impl_->block ? readNames(impl_->block->cmdNames) : std::vector<std::string>{};
}

RunReport Host::run(const std::string& command, const AnswerSource& source) {
  // The adapter drops the request and passes on its kind. It may hold source by reference because
  // runAsking finishes the run before it returns.
  return runAsking(command, [&source](int32_t kind, const RequestSeen*) { return source(kind); });
}

RunReport Host::runAsking(const std::string& command, const RequestSource& source) {
  static const std::vector<Answer> kNoAnswers;
  // The core holds only a pointer to the caller's source, so it is set before the run begins and
  // cleared once the run has returned.
  impl_->answerSource = &source;
  RunReport report = run(command, kNoAnswers);
  impl_->answerSource = nullptr;
  return report;
}

RunReport Host::run(const std::string& command, const std::vector<Answer>& answers) {
  HostCore& h = *impl_;
  // Taken before beginRun, so that endRun can tell this run's calls from those already in the
  // trace.
  size_t mark = h.trace.mark();
  h.beginRun(command, answers, false);
  xp::CmdProc handler = nullptr;
  if (h.block == nullptr) {
    h.violate(Rule::NotRegistered, "cannot run " + command);
  } else {
    std::optional<size_t> index = findName(h.block->cmdNames, command);
    // Entry 0 of cmdProcs is the about handler, so commands sit one further on than their names:
    // the third name, index 2, has its handler at cmdProcs[3].
    if (index) handler = h.block->cmdProcs[*index + 1];
    // One rule covers both cases: a name that is not in the list, and a listed name whose handler
    // is null.
    if (handler == nullptr) h.violate(Rule::NoSuchCommand, command);
  }
  if (handler != nullptr) {
    h.callHandler(handler, FrameKind::Handler);
    h.drivePending();
  }
  // Reached on the failing paths too, so every beginRun here is paired with an endRun and the
  // violation lands in a report.
  return h.endRun(command, mark);
}

RunReport Host::runAbout() {
  HostCore& h = *impl_;
  size_t mark = h.trace.mark();
  static const std::vector<Answer> kNoAnswers;
  h.beginRun("about", kNoAnswers, true);
  // The order matters: each test guards the pointer that the next one reads through. No name is
  // looked up, so "about" serves only as the run's label.
  if (h.block == nullptr || h.block->cmdProcs == nullptr || h.block->cmdProcs[0] == nullptr)
    h.violate(Rule::NotRegistered, "no about entry");
  else
    h.callHandler(h.block->cmdProcs[0], FrameKind::About);
  return h.endRun("about", mark);
}

const std::vector<TraceCall>& Host::trace() const { return impl_->trace.calls(); }
void Host::clearTrace() { impl_->trace.clear(); }

}  // namespace standin
