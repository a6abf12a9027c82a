#include "standin/validator/run_effects.h"

#include <cstring>
#include <map>

#include "standin/drawing/entity_fields.h"
#include "standin/drawing/float_text.h"
#include "standin/drawing/shown_text.h"
#include "standin/interface/host_records.h"

namespace standin::cli {

namespace xp = standin::xp;

std::string RunEffect::title() const {
  return run == 0 ? command : command + ", run " + std::to_string(run);
}

namespace {

std::string change(const std::string& from, const std::string& to) { return from + " -> " + to; }

std::string layerTable(const std::vector<standin::LayerSpec>& layers, int16_t nextLayerNr) {
  std::string text;
  for (const standin::LayerSpec& l : layers)
    text += (text.empty() ? "" : ", ") + showText(l.name) + " " + std::to_string(l.number) +
            (l.flags != 0 ? " flags " + hex(l.flags) : "");
  return "[" + text + "], next " + std::to_string(nextLayerNr);
}

std::string idList(const std::vector<standin::EntityId>& ids) {
  std::string text;
  for (standin::EntityId id : ids) text += (text.empty() ? "" : " ") + std::to_string(id);
  return "[" + text + "]";
}

void addEntityItems(RunEffect& e, const DrawingFile& before, const DrawingFile& after) {
  std::map<standin::EntityId, const standin::EntityFields*> was;
  for (const auto& [id, f] : before.entities) was[id] = &f;
  std::map<standin::EntityId, bool> seen;
  for (const auto& [id, f] : after.entities) {
    seen[id] = true;
    auto old = was.find(id);
    if (old == was.end()) {
      e.add("entity " + std::to_string(id), "added: " + describeEntity(id, f));
      continue;
    }
    for (Field field : kAllFields)
      if (fieldValue(*old->second, field) != fieldValue(f, field))
        e.add("entity " + std::to_string(id) + " " + fieldName(field),
              change(fieldText(*old->second, field), fieldText(f, field)));
  }
  for (const auto& [id, f] : before.entities)
    if (!seen.count(id)) e.add("entity " + std::to_string(id), "erased");
}

void addDrawingItems(RunEffect& e, const HostState& was, const HostState& is) {
  const DrawingFile& before = was.drawing;
  const DrawingFile& after = is.drawing;
  addEntityItems(e, before, after);
  if (before.curColor != after.curColor)
    e.add("header curColor",
          change(std::to_string(before.curColor), std::to_string(after.curColor)));
  if (before.curLayer != after.curLayer)
    e.add("header curLayer",
          change(std::to_string(before.curLayer), std::to_string(after.curLayer)));
  if (before.inchesPerUnitBits != after.inchesPerUnitBits)
    e.add("header inchesPerUnit", change(formatFloatBits(before.inchesPerUnitBits),
                                         formatFloatBits(after.inchesPerUnitBits)));
  // The captured state holds the layer block's bytes, not its parsed layers.
  if (was.layerBlock != is.layerBlock || before.nextLayerNr != after.nextLayerNr)
    e.add("layer table",
          change(layerTable(standin::Host::layersOfBlock(was.layerBlock), before.nextLayerNr),
                 layerTable(standin::Host::layersOfBlock(is.layerBlock), after.nextLayerNr)));
  for (const auto& [name, value] : after.variables) {
    auto old = before.variables.find(name);
    if (old == before.variables.end() || old->second != value)
      e.add(
          "variable " + showText(name),
          change(old == before.variables.end() ? "unset" : showText(old->second), showText(value)));
  }
  for (const auto& [name, value] : before.variables)
    if (!after.variables.count(name)) e.add("variable " + showText(name), "removed");
  if (before.selection != after.selection)
    e.add("selection", change(idList(before.selection), idList(after.selection)));
}

std::string requestText(const standin::RequestSeen& r) {
  int32_t kind = 0, mode = 0;
  uint32_t flags = 0;
  std::memcpy(&kind, r.bytes.data() + xp::request::kKind, sizeof kind);
  std::memcpy(&flags, r.bytes.data() + xp::request::kFlags, sizeof flags);
  std::memcpy(&mode, r.bytes.data() + xp::request::kMode, sizeof mode);
  return "kind " + std::to_string(kind) + ", mode " + std::to_string(mode) + ", flags " +
         hex(flags) + ", prompt " + showText(r.shown);
}

// A call as the module made it: the operation and its arguments. What the
// call returned is the host's (or the system's) answer, not the module's
// doing: the Windows lstrcmpA, for one, orders "merge" before "MERGE", the
// native one after it.
std::string callText(const standin::TraceCall& call) {
  std::string line = std::string(call.depth * 2, ' ') + call.op + "(";
  for (size_t k = 0; k < call.args.size(); ++k) {
    bool described = k < call.argText.size() && !call.argText[k].empty();
    line += (k ? ", " : "") + (described ? call.argText[k] : hex(call.args[k]));
  }
  return visibleBytes(line + ")");
}

}  // namespace

void addRunItems(RunEffect& e, const HostState& before, const HostState& after,
                 const standin::Host& host, const standin::RunReport& report) {
  addDrawingItems(e, before, after);
  if (after.pickAperture != before.pickAperture)
    e.add("pick aperture",
          change(std::to_string(before.pickAperture), std::to_string(after.pickAperture)));
  std::vector<std::string> shown = host.messages();
  for (size_t k = before.messages; k < shown.size(); ++k)
    e.add("message " + std::to_string(k - before.messages + 1), showText(shown[k]));
  if (after.undoSteps != before.undoSteps)
    e.add("undo steps", change(std::to_string(before.undoSteps), std::to_string(after.undoSteps)));
  for (size_t k = 0; k < report.requests.size(); ++k)
    e.add("request " + std::to_string(k + 1), requestText(report.requests[k]));
  e.add("returned", hex(static_cast<uint32_t>(report.returned)));
  for (size_t k = 0; k < report.trace.size(); ++k)
    e.add("call " + std::to_string(k + 1), callText(report.trace[k]));
}

void addUndoItems(RunEffect& e, const SeededRun& run) {
  if (run.undone)
    e.add("undo", run.restored ? "restores the drawing" : "does not restore the drawing");
}

std::string brokenItemKey(size_t number) { return "broken " + std::to_string(number); }

std::vector<EffectItem> RunEffect::compared() const {
  std::vector<EffectItem> all = items;
  for (size_t k = 0; k < broken.size(); ++k) all.emplace_back(brokenItemKey(k + 1), broken[k].shown);
  return all;
}

void addBrokenItems(RunEffect& e, const std::vector<standin::Violation>& broken) {
  for (const standin::Violation& v : broken)
    e.broken.push_back({v.rule, visibleBytes(std::string(standin::ruleName(v.rule)) +
                                             (v.detail.empty() ? "" : ": " + v.detail))});
}

}  // namespace standin::cli
