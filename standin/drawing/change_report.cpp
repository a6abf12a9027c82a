#include "standin/drawing/change_report.h"

#include <map>
#include <set>

#include "standin/drawing/entity_fields.h"
#include "standin/drawing/float_text.h"
#include "standin/drawing/shown_text.h"

namespace standin::cli {

HostState captureState(const standin::Host& host, bool withEntities, bool withLayerBlock) {
  HostState s;
  s.drawing = captureDrawing(host, withEntities, false);
  s.layers = host.layerTableMark();
  if (withLayerBlock) s.layerBlock = host.layerBlock();
  s.undoSteps = host.undoSteps();
  s.messages = host.messages().size();
  s.pickAperture = host.pickAperture();
  return s;
}

HostState markState(standin::Host& host) {
  HostState s = captureState(host, false);
  s.entityMark = host.markEntities();
  return s;
}

namespace {

// Counts the fields that differ between two versions of an entity.
bool fieldChanges(const standin::EntityFields& x, const standin::EntityFields& y,
                  std::map<Field, size_t>* perField) {
  bool any = false;
  for (Field field : kAllFields) {
    if (fieldValue(x, field) != fieldValue(y, field)) {
      ++(*perField)[field];
      any = true;
    }
  }
  return any;
}

// The layer numbers of the table, read from its block only when an entity
// moved: a run that adds a layer to a long table does not pay for it.
class TableNumbers {
 public:
  explicit TableNumbers(const standin::Host& host) : host_(host) {}
  bool has(int16_t number) {
    if (!read_) {
      for (const standin::LayerSpec& l : host_.layers()) numbers_.insert(l.number);
      read_ = true;
    }
    return numbers_.count(number) != 0;
  }

 private:
  const standin::Host& host_;
  bool read_ = false;
  std::set<int16_t> numbers_;
};

// Counts the changed fields of every entity, and the entities a run put on
// a layer number that no layer of the table has (FS2L 6 70000 keeps the low
// 16 bits: layer 4464): the host shows them on no layer the user can choose.
struct EntityCounts {
  size_t changed = 0, deleted = 0, added = 0;
  bool reordered = false;
  std::map<Field, size_t> perField;
  std::map<int16_t, size_t> offTable;
};

// The common case, and the only one a large drawing can afford: the same
// entities in the same order, compared side by side with the host's, no copy
// of them made. False when the entities are not the same ones.
bool compareSideBySide(const DrawingFile& a, const standin::Host& host, TableNumbers& numbers,
                       EntityCounts* n) {
  size_t i = 0;
  bool same = true;
  host.forEachEntity([&](standin::EntityId id, const standin::EntityFields& f) {
    if (!same || i >= a.entities.size() || a.entities[i].first != id) {
      same = false;
      return;
    }
    const standin::EntityFields& before = a.entities[i++].second;
    if (before == f) return;
    n->changed += fieldChanges(before, f, &n->perField);
    if (before.layer != f.layer && !numbers.has(f.layer)) ++n->offTable[f.layer];
  });
  return same && i == a.entities.size();
}

// The entities as the host's mark tells them, slot by slot: an entity keeps
// its slot, so none is reordered.
void compareWithMark(uint64_t mark, standin::Host& host, TableNumbers& numbers,
                     EntityCounts* n) {
  host.forEachEntitySince(mark, [&](standin::EntityId, const standin::EntityFields* then,
                                    const standin::EntityFields* now) {
    if (then == nullptr) {
      ++n->added;
      if (!numbers.has(now->layer)) ++n->offTable[now->layer];
    } else if (now == nullptr) {
      ++n->deleted;
    } else if (!(*then == *now)) {
      n->changed += fieldChanges(*then, *now, &n->perField);
      if (then->layer != now->layer && !numbers.has(now->layer)) ++n->offTable[now->layer];
    }
  });
}

void compareById(const DrawingFile& a, const standin::Host& host, TableNumbers& numbers,
                 EntityCounts* n) {
  std::vector<std::pair<standin::EntityId, standin::EntityFields>> now;
  now.reserve(host.entityCount());
  host.forEachEntity(
      [&now](standin::EntityId id, const standin::EntityFields& f) { now.emplace_back(id, f); });
  std::map<standin::EntityId, standin::EntityFields> before(a.entities.begin(), a.entities.end());
  std::map<standin::EntityId, standin::EntityFields> after(now.begin(), now.end());
  for (const auto& [id, f] : before) {
    auto it = after.find(id);
    if (it == after.end()) {
      ++n->deleted;
      continue;
    }
    n->changed += fieldChanges(f, it->second, &n->perField);
  }
  for (const auto& [id, f] : after) {
    auto it = before.find(id);
    n->added += it == before.end();
    bool moved = it == before.end() || it->second.layer != f.layer;
    if (moved && !numbers.has(f.layer)) ++n->offTable[f.layer];
  }
  n->reordered = !n->changed && !n->deleted && !n->added && a.entities != now;
}

void entityChanges(const HostState& before, standin::Host& host, std::vector<std::string>* out) {
  const DrawingFile& a = before.drawing;
  TableNumbers numbers(host);
  EntityCounts n;
  if (before.entityMark != 0) {
    compareWithMark(before.entityMark, host, numbers, &n);
  } else if (!compareSideBySide(a, host, numbers, &n)) {
    n = EntityCounts();
    compareById(a, host, numbers, &n);
  }
  if (n.changed) {
    std::string line = "  entities: " + std::to_string(n.changed) + " changed (";
    bool first = true;
    for (Field field : kAllFields) {
      if (!n.perField.count(field)) continue;
      line += (first ? "" : ", ") + std::string(fieldName(field)) + " " +
              std::to_string(n.perField[field]);
      first = false;
    }
    out->push_back(line + ")");
  }
  if (n.deleted) out->push_back("  entities: " + std::to_string(n.deleted) + " deleted");
  if (n.added) out->push_back("  entities: " + std::to_string(n.added) + " added");
  if (n.reordered) out->push_back("  entities: drawing order changed");
  for (const auto& [layer, count] : n.offTable)
    out->push_back("  entities: " + std::to_string(count) + " put on layer " +
                   std::to_string(layer) + ", which no layer of the table has");
}

std::string layerText(const standin::LayerSpec& l) {
  return showText(l.name) + " " + std::to_string(l.number) + " flags " + hex(l.flags);
}

void layerChanges(const HostState& before, const HostState& after, const standin::Host& host,
                  std::vector<std::string>* out) {
  const DrawingFile &a = before.drawing, &b = after.drawing;
  std::vector<standin::LayerSpec> from, to;
  // Only the records from the first that differs are read and compared.
  size_t first = host.layersSince(before.layers, &from, &to);
  size_t common = std::min(from.size(), to.size());
  for (size_t i = 0; i < common; ++i) {
    const standin::LayerSpec &x = from[i], &y = to[i];
    if (x == y) continue;
    if (x.name != y.name) {
      out->push_back("  layer " + std::to_string(first + i + 1) + ": " + layerText(x) + " -> " +
                     layerText(y));
      continue;
    }
    std::string line = "  layer " + showText(x.name) + ":";
    if (x.number != y.number)
      line += " number " + std::to_string(x.number) + " -> " + std::to_string(y.number);
    if (x.flags != y.flags) line += " flags " + hex(x.flags) + " -> " + hex(y.flags);
    out->push_back(line);
  }
  for (size_t i = common; i < to.size(); ++i) out->push_back("  layer added: " + layerText(to[i]));
  for (size_t i = common; i < from.size(); ++i)
    out->push_back("  layer removed: " + layerText(from[i]));
  if (a.nextLayerNr != b.nextLayerNr)
    out->push_back("  nextLayerNr: " + std::to_string(a.nextLayerNr) + " -> " +
                   std::to_string(b.nextLayerNr));
}

void headerChanges(const DrawingFile& a, const DrawingFile& b, std::vector<std::string>* out) {
  if (a.curColor != b.curColor)
    out->push_back("  header curColor: " + std::to_string(a.curColor) + " -> " +
                   std::to_string(b.curColor));
  if (a.curLayer != b.curLayer)
    out->push_back("  header curLayer: " + std::to_string(a.curLayer) + " -> " +
                   std::to_string(b.curLayer));
  if (a.inchesPerUnitBits != b.inchesPerUnitBits)
    out->push_back("  header inchesPerUnit: " + formatFloatBits(a.inchesPerUnitBits) + " -> " +
                   formatFloatBits(b.inchesPerUnitBits));
}

void variableChanges(const DrawingFile& a, const DrawingFile& b, std::vector<std::string>* out) {
  for (const auto& [name, value] : b.variables) {
    auto it = a.variables.find(name);
    if (it != a.variables.end() && it->second == value) continue;
    // An empty name or an empty value is seldom what a macro wants.
    std::string flags;
    if (name.empty()) flags += ", a variable without a name";
    if (value.empty()) flags += ", an empty text";
    out->push_back("  variable " + showText(name) + ": " +
                   (it == a.variables.end() ? std::string("unset") : showText(it->second)) +
                   " -> " + showText(value) + (flags.empty() ? "" : " (" + flags.substr(2) + ")"));
  }
  for (const auto& [name, value] : a.variables)
    if (!b.variables.count(name))
      out->push_back("  variable " + showText(name) + ": " + showText(value) + " -> unset");
}

}  // namespace

std::vector<std::string> describeChanges(const HostState& before, standin::Host& host) {
  // The host as it now stands, but its layer table, which is read in place.
  HostState after;
  after.drawing = captureDrawing(host, false, false);
  after.undoSteps = host.undoSteps();
  after.pickAperture = host.pickAperture();
  std::vector<std::string> out;
  entityChanges(before, host, &out);
  if (before.entityMark != 0) host.dropEntityMark();
  layerChanges(before, after, host, &out);
  headerChanges(before.drawing, after.drawing, &out);
  variableChanges(before.drawing, after.drawing, &out);
  if (before.drawing.selection != after.drawing.selection)
    out.push_back("  selection: " + std::to_string(before.drawing.selection.size()) + " -> " +
                  std::to_string(after.drawing.selection.size()) +
                  (after.drawing.selection.size() == 1 ? " entity" : " entities"));
  if (before.undoSteps != after.undoSteps)
    out.push_back("  undo steps: " + std::to_string(before.undoSteps) + " -> " +
                  std::to_string(after.undoSteps));
  if (before.pickAperture != after.pickAperture)
    out.push_back("  pick aperture: " + std::to_string(before.pickAperture) + " -> " +
                  std::to_string(after.pickAperture));
  std::vector<std::string> messages = host.messages();
  for (size_t i = before.messages; i < messages.size(); ++i) {
    // A shown text may have several lines; each is shown indented.
    std::string text = messages[i];
    size_t start = 0;
    out.push_back("  message:");
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      out.push_back("  | " + text.substr(start, end - start));
      start = end + 1;
    }
  }
  if (out.empty()) out.push_back("  no change");
  return out;
}

}  // namespace standin::cli
