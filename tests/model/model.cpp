/*
 * Predicts the effect of one command run by replaying its script on the model's own answers and
 * drawing. apply() looks up the command's shape, stores the answers in request order, stops at a
 * cancel, and otherwise carries out the action on the entity, header and layer bytes. The answers
 * persist between runs, so a value stored for one command is the starting value of the next one
 * that shares the variable. What the host decides itself, such as number formatting and layer
 * numbering, comes from host_rules. Widths and signs matter throughout: keys are compared as
 * 32-bit values, while 16-bit fields keep only the low half of what is stored.
 */
#include "model/model.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "model/host_rules.h"

namespace orvel_model {

uint8_t getU8(const uint8_t* p, size_t off) { return p[off]; }
uint16_t getU16(const uint8_t* p, size_t off) {
  return static_cast<uint16_t>(p[off] | (p[off + 1] << 8));
}
// Sign-extends on widening: the bytes FF FF read as -1 here and as 65535 through getU16.
int16_t getI16(const uint8_t* p, size_t off) { return static_cast<int16_t>(getU16(p, off)); }
uint32_t getU32(const uint8_t* p, size_t off) {
  // Each byte is widened to unsigned before the shift; as an int, a top byte of 0x80 or more would
  // be shifted into the sign bit.
  return static_cast<uint32_t>(p[off]) | (static_cast<uint32_t>(p[off + 1]) << 8) |
         (static_cast<uint32_t>(p[off + 2]) << 16) | (static_cast<uint32_t>(p[off + 3]) << 24);
}
int32_t getI32(const uint8_t* p, size_t off) { return static_cast<int32_t>(getU32(p, off)); }
void putU16(uint8_t* p, size_t off, uint16_t v) {
  p[off] = static_cast<uint8_t>(v);
  p[off + 1] = static_cast<uint8_t>(v >> 8);
}
void putU32(uint8_t* p, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[off + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Copies the bits instead of converting the value, so 0x3f800000 becomes 1.0.
float asFloat(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}
uint32_t bitsOf(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

// The pointer goes into the entities vector and is void once entities are added or removed. An id
// that is not in the drawing gives null.
EntityBytes* ExpectedState::find(EntityId id) {
  for (auto& [eid, bytes] : entities)
    if (eid == id) return &bytes;
  return nullptr;
}

const std::vector<CommandShape>& commandShapes() {
  // Requests and variables run in parallel, except that GCOL's ColorChoice has no variable and the
  // selection has an empty name. A name that appears in several rows marks one shared variable,
  // which the branches in apply() must match.
  static const std::vector<CommandShape> shapes = {
      {"FS2FS", {Ask::Integer, Ask::Integer}, false, {"fsFrom", "fsTo"}},
      {"FSN2FSN", {Ask::Integer, Ask::Integer}, false, {"fsFrom", "fsTo"}},
      {"C2LW", {Ask::Integer, Ask::Real}, false, {"c2lwColor", "newLineWidth"}},
      {"C2LS", {Ask::Integer, Ask::Integer}, false, {"colorStyleKey", "newLineStyle"}},
      {"FS2L", {Ask::Integer, Ask::Integer}, false, {"fs2lFillStyle", "fs2lLayer"}},
      {"ADDLAYER", {Ask::LayerName}, false, {"newLayerName"}},
      {"FIXLAYER", {}, false, {}},
      {"MPOLY2L", {Ask::Integer}, false, {"mpolyLayer"}},
      {"LS2LW", {Ask::Integer, Ask::Real}, false, {"colorStyleKey", "newLineWidth"}},
      {"L2LW", {Ask::Integer, Ask::Real}, false, {"l2lwLayer", "newLineWidth"}},
      {"FONTARIAL", {}, true, {}},
      {"SETUNITS", {Ask::Real}, false, {"unitsValue"}},
      {"STRFACT", {Ask::Real, Ask::Selection}, true, {"newStretch", ""}},
      {"GVD",
       {Ask::VarName, Ask::Integer, Ask::Real},
       false,
       {"macroVarName", "gvdDecimals", "gvdValue"}},
      {"GDATE", {Ask::VarName}, false, {"gdateVarName"}},
      {"DELNOTES", {}, true, {}},
      {"SETPICKA", {Ask::Integer}, false, {"pickAperture"}},
      {"GCOL", {Ask::VarName, Ask::ColorChoice}, false, {"macroVarName"}},
      {"GCOLE", {Ask::VarName, Ask::Pick}, false, {"macroVarName", "gcoleEntity"}},
  };
  return shapes;
}

// The reference points into the static table and stays valid. An unknown name throws, so a
// misspelt command cannot pass as one that does nothing.
const CommandShape& shapeOf(const std::string& name) {
  for (const auto& s : commandShapes())
    if (name == s.name) return s;
  throw std::invalid_argument("no command " + name);
}

namespace {

using Kind = Answer::Kind;

// The low 16 bits of an answer, as a 16-bit field keeps them.
uint16_t low16(int32_t v) { return static_cast<uint16_t>(static_cast<uint32_t>(v)); }

int32_t fieldU8(const EntityBytes& e, size_t off) {
  return static_cast<int32_t>(getU8(e.data(), off));
}
int32_t fieldI16(const EntityBytes& e, size_t off) {
  return static_cast<int32_t>(getI16(e.data(), off));
}

// One attribute command's scan: where the compared field (widened as its
// width says) equals the key, store the value into the written field.
enum class Width { U8, I16 };
// The key is compared in full but the stored value may be cut: a key of 65535 matches no I16
// field, since FF FF reads as -1, while storing 65540 leaves 4. Each entity is visited once, so
// writing the compared field itself, as FS2FS does, cannot match an entity twice.
void replaceWhere(ExpectedState& d, size_t cmpOff, Width w, int32_t key, size_t setOff,
                  bool setIsFloat, uint32_t value) {
  for (auto& [id, e] : d.entities) {
    int32_t have = w == Width::U8 ? fieldU8(e, cmpOff) : fieldI16(e, cmpOff);
    if (have != key) continue;
    if (setIsFloat)
      putU32(e.data(), setOff, value);
    else
      putU16(e.data(), setOff, low16(static_cast<int32_t>(value)));
  }
}

// The offset stays usable because fixLayers overwrites fields in place and never resizes the
// block.
struct LayerRecordView {
  size_t at;          // offset of the record in the block
  int32_t oldNumber;  // layerNr widened with sign
  std::string name;
};

std::vector<LayerRecordView> layerRecords(const std::vector<uint8_t>& block) {
  std::vector<LayerRecordView> out;
  size_t pos = blk_off::firstRecord;
  while (pos + 4 <= block.size()) {
    int32_t len = getI32(block.data(), pos);
    if (len == 0) break;
    LayerRecordView r{pos, getI16(block.data(), pos + blk_off::layerNr), {}};
    for (size_t i = pos + blk_off::name; i < block.size() && block[i] != 0; ++i)
      r.name.push_back(static_cast<char>(block[i]));
    out.push_back(r);
    pos += static_cast<size_t>(len);
  }
  return out;
}

// FIXLAYER: new numbers in table order; every entity ends on the new number
// of the layer it was on at the start (the first record of an old number
// owns its entities); layerFlags 0x80 only where a record's own entities
// moved. While the entities move, every record still holds its old number,
// with flags 0: that table is returned. The numbers handed out end at 32766
// (32,511 layers besides MERGE and STANDARD), so that nextLayerNr ends at
// 32767 at most; a table with more layers is left as it is, and a message
// says so.
const char* const kTooManyLayers =
    "Too many layers to renumber: the numbers 256 to 32766 hold 32511 layers besides MERGE and "
    "STANDARD, and 32767 is kept for the next new layer. Nothing was changed.";

// Works in three steps: read the records and choose the new numbers, move the entities by the old
// numbers, then write the table. The result is the table as it stands during the second step.
std::vector<standin::LayerSpec> fixLayers(ExpectedState& d) {
  std::vector<LayerRecordView> recs = layerRecords(d.layerBlock);
  size_t others = static_cast<size_t>(std::count_if(recs.begin(), recs.end(), [](const auto& r) {
    return r.name != "MERGE" && r.name != "STANDARD";
  }));
  // 32766 - 256 + 1 = 32511. The test comes before the first change, so a refused table leaves
  // entities and block untouched; the caller then gets an empty table, not an absent one.
  if (others > 32766 - 256 + 1) {
    d.messages.push_back(kTooManyLayers);
    return {};
  }
  std::vector<standin::LayerSpec> duringScan;
  for (const auto& r : recs) duringScan.push_back({r.name, static_cast<int16_t>(r.oldNumber), 0});
  // With 32511 other layers the last one gets 32766 and next ends at 32767, the largest value an
  // int16_t holds.
  int16_t next = 256;
  std::vector<int32_t> fresh;
  for (const auto& r : recs) {
    // The match is exact, so a layer named "merge" gets an ordinary number from 256 up.
    if (r.name == "MERGE") {
      fresh.push_back(0);
    } else if (r.name == "STANDARD") {
      fresh.push_back(1);
    } else {
      fresh.push_back(next);
      next = static_cast<int16_t>(next + 1);
    }
  }
  std::map<int32_t, int> firstWith;  // old number -> the first record that holds it
  // emplace keeps an existing entry, so when two records hold the same old number the first one
  // stays the owner.
  for (size_t i = 0; i < recs.size(); ++i)
    firstWith.emplace(recs[i].oldNumber, static_cast<int>(i));
  auto ownerOf = [&](int32_t oldNumber) -> int {
    auto it = firstWith.find(oldNumber);
    return it == firstWith.end() ? -1 : it->second;
  };
  std::vector<bool> moved(recs.size(), false);
  // Each entity moves once, from the number it had at the start. With old numbers 300 and 256
  // becoming 256 and 257, an entity on 300 ends on 256 and is not carried on to 257.
  for (auto& [id, e] : d.entities) {
    int owner = ownerOf(fieldI16(e, ent_off::layer));
    // An entity on a number that no record holds stays there. Where old and new number are equal
    // nothing is written, and the record does not count as moved.
    if (owner < 0 || fresh[owner] == recs[owner].oldNumber) continue;
    putU16(e.data(), ent_off::layer, low16(fresh[owner]));
    moved[owner] = true;
  }
  uint8_t* b = d.layerBlock.data();
  putU16(b, blk_off::nextLayerNr, static_cast<uint16_t>(next));
  for (size_t i = 0; i < recs.size(); ++i) {
    putU16(b, recs[i].at + blk_off::layerNr, low16(fresh[i]));
    // Flags are overwritten, not combined: a record that had 0x41 ends with 0x80 or 0.
    putU16(b, recs[i].at + blk_off::layerFlags, moved[i] ? 0x80 : 0);
  }
  return duringScan;
}

std::string decimal(int32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", v);
  return buf;
}

// A later value under the same name replaces the earlier one.
void setVariable(ExpectedState& d, const std::string& name, const std::string& value) {
  d.variables[name] = value;
}

}  // namespace

// Changes the answers even when the run is cancelled, but leaves the drawing's action to runs that
// got all their answers. The script must hold an answer for every request up to a cancel; at()
// throws if it is too short.
Expectation apply(const std::string& command, const std::vector<Answer>& script, const World& world,
                  Answers& a, ExpectedState& d) {
  const CommandShape& shape = shapeOf(command);
  Expectation ex;

  // SETUNITS loads its answer variable from the header before it asks.
  if (command == "SETUNITS") a.unitsValue = getU32(d.header.data(), hdr_off::inchesPerUnit);
  // Built before the new answer is stored, because the prompt shows the previous factor: "Stretch
  // factor [1]:" on the first run.
  if (command == "STRFACT")
    ex.stretchShown = "Stretch factor [" + formatValue(a.newStretch, 0xFF) + "]:";

  // The requests, in order: each answer lands in its variable; a cancel ends
  // the run there.
  std::vector<EntityId> selectionAnswer;
  Answer colorChoice;
  size_t k = 0;
  for (Ask ask : shape.asks) {
    if (ask == Ask::ColorChoice) {
      colorChoice = script.at(k++);
      continue;
    }
    const Answer& ans = script.at(k);
    ++k;
    // Answers given before the cancel stay stored: C2LW cancelled at the width has already changed
    // c2lwColor. SETUNITS likewise keeps the value loaded from the header.
    if (ans.kind == Kind::Cancel) return ex;
    switch (ask) {
      case Ask::Integer: {
        // k has already moved past this answer, so k == 1 means the first request and anything
        // else the second.
        int32_t v = ans.integer;
        if (command == "FS2FS" || command == "FSN2FSN")
          (k == 1 ? a.fsFrom : a.fsTo) = v;
        else if (command == "C2LW")
          a.c2lwColor = v;
        else if (command == "C2LS")
          (k == 1 ? a.colorStyleKey : a.newLineStyle) = v;
        else if (command == "FS2L")
          (k == 1 ? a.fs2lFillStyle : a.fs2lLayer) = v;
        else if (command == "MPOLY2L")
          a.mpolyLayer = v;
        else if (command == "LS2LW")
          a.colorStyleKey = v;
        else if (command == "L2LW")
          a.l2lwLayer = v;
        else if (command == "GVD")
          a.gvdDecimals = v;
        else if (command == "SETPICKA")
          a.pickAperture = v;
        break;
      }
      case Ask::Real: {
        uint32_t v = ans.realBits;
        if (command == "C2LW" || command == "LS2LW" || command == "L2LW")
          a.newLineWidth = v;
        else if (command == "SETUNITS")
          a.unitsValue = v;
        else if (command == "STRFACT")
          a.newStretch = v;
        else if (command == "GVD")
          a.gvdValue = v;
        break;
      }
      case Ask::VarName:
        if (command == "GDATE")
          storeTextAnswer(a.gdateVarName.data(), a.gdateVarName.size(), kVarNameLimit, ans);
        else
          storeTextAnswer(a.macroVarName.data(), a.macroVarName.size(), kVarNameLimit, ans);
        break;
      case Ask::LayerName:
        storeTextAnswer(a.newLayerName.data(), a.newLayerName.size(), kLayerNameLimit, ans);
        break;
      case Ask::Selection:
        selectionAnswer = ans.selection;
        // The new selection replaces the old one, in the order given; ids not in the drawing are
        // dropped and repeated ids count once.
        d.selection.clear();
        for (EntityId id : ans.selection)
          if (d.find(id) &&
              std::find(d.selection.begin(), d.selection.end(), id) == d.selection.end())
            d.selection.push_back(id);
        break;
      case Ask::Pick:
        a.gcoleEntity = ans.pick;
        break;
      case Ask::ColorChoice:
        break;
    }
  }
  ex.reachedAction = true;

  if (command == "FS2FS" || command == "FSN2FSN") {
    replaceWhere(d, ent_off::fillStyle, Width::I16, a.fsFrom, ent_off::fillStyle, false,
                 static_cast<uint32_t>(a.fsTo));
  } else if (command == "C2LW") {
    // The color is an unsigned byte, so a key below 0 or above 255 matches no entity.
    replaceWhere(d, ent_off::color, Width::U8, a.c2lwColor, ent_off::lineWidth, true,
                 a.newLineWidth);
  } else if (command == "C2LS") {
    replaceWhere(d, ent_off::color, Width::U8, a.colorStyleKey, ent_off::lineStyle, false,
                 static_cast<uint32_t>(a.newLineStyle));
  } else if (command == "FS2L") {
    replaceWhere(d, ent_off::fillStyle, Width::I16, a.fs2lFillStyle, ent_off::layer, false,
                 static_cast<uint32_t>(a.fs2lLayer));
  } else if (command == "MPOLY2L") {
    replaceWhere(d, ent_off::type, Width::U8, 17, ent_off::layer, false,
                 static_cast<uint32_t>(a.mpolyLayer));
  } else if (command == "LS2LW") {
    replaceWhere(d, ent_off::lineStyle, Width::I16, a.colorStyleKey, ent_off::lineWidth, true,
                 a.newLineWidth);
  } else if (command == "L2LW") {
    replaceWhere(d, ent_off::layer, Width::I16, a.l2lwLayer, ent_off::lineWidth, true,
                 a.newLineWidth);
  } else if (command == "ADDLAYER") {
    std::string name = bufferText(a.newLayerName);
    // 0 means "not found" but is also MERGE's number after FIXLAYER, so MERGE is excluded by name;
    // without that it would be added a second time.
    if (static_cast<int16_t>(hostLayerNr(d.layerBlock, name)) == 0 && name != "MERGE") {
      // The current layer must end as it began, whether or not a layer was added.
      uint16_t curLayer = getU16(d.header.data(), hdr_off::curLayer);
      hostAddLayer(d, name);
      putU16(d.header.data(), hdr_off::curLayer, curLayer);
    }
  } else if (command == "FIXLAYER") {
    // Without a layer block nothing changes, and layersDuringScan stays unset, which means that no
    // scan is expected.
    if (!world.layerBlockMissing) ex.layersDuringScan = fixLayers(d);
  } else if (command == "FONTARIAL") {
    ex.opensUndoStep = true;
    d.selection.clear();
    for (auto& [id, e] : d.entities) {
      if (getU8(e.data(), ent_off::type) != 5) continue;
      d.selection.push_back(id);
      // A text whose clone fails stays in the selection but keeps its font.
      if (world.cloneFails.count(id)) continue;
      putU16(e.data(), ent_off::font, 0);
    }
  } else if (command == "SETUNITS") {
    putU32(d.header.data(), hdr_off::inchesPerUnit, a.unitsValue);
  } else if (command == "STRFACT") {
    ex.opensUndoStep = true;
    for (EntityId id : d.selection) {
      // The Selection request above kept only ids that are in the drawing, so find() cannot return
      // null here.
      EntityBytes& e = *d.find(id);
      if (getU8(e.data(), ent_off::type) != 5) continue;
      // Compared as floats, not bits: -0 equals 0 and is left alone, while a NaN differs even from
      // itself and is written again.
      if (asFloat(getU32(e.data(), ent_off::stretch)) == asFloat(a.newStretch)) continue;
      if (world.cloneFails.count(id)) continue;
      putU32(e.data(), ent_off::stretch, a.newStretch);
    }
  } else if (command == "GVD") {
    // FormSt fills GVD's 64-byte buffer: the text, cut to 63 characters, and the NUL.
    std::string value =
        formatValue(a.gvdValue, static_cast<uint8_t>(static_cast<uint32_t>(a.gvdDecimals)));
    // Only the low byte of the decimals counts: -1 becomes 0xFF, the shortest form, and 256
    // becomes 0 decimals.
    setVariable(d, bufferText(a.macroVarName), value.substr(0, 63));
  } else if (command == "GDATE") {
    char buf[64];
    // Month and day are padded to two digits: year 2005, month 3, day 6 gives "2005-03-06".
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", static_cast<int>(world.clock.year),
                  static_cast<int>(world.clock.month), static_cast<int>(world.clock.day));
    setVariable(d, bufferText(a.gdateVarName), buf);
  } else if (command == "DELNOTES") {
    ex.opensUndoStep = true;
    d.selection.clear();
    // The survivors keep their drawing order, which the entities vector promises.
    std::vector<std::pair<EntityId, EntityBytes>> kept;
    for (auto& entry : d.entities)
      if (getU8(entry.second.data(), ent_off::type) != 0x81) kept.push_back(entry);
    d.entities = std::move(kept);
  } else if (command == "SETPICKA") {
    // The answer stays in a.pickAperture either way; only the host's own setting depends on
    // hasSetPickA.
    if (world.hasSetPickA)
      d.pickAperture = a.pickAperture;
    else
      d.messages.push_back("You need to update your CAD_program to use this command");
  } else if (command == "GCOL") {
    int32_t saved = getI16(d.header.data(), hdr_off::curColor);
    int32_t chosen = colorChoice.integer;
    // A negative choice falls back to the color set during the call, or else to the header's: -1
    // with curColor 7 and no curColorAfter stores "7".
    if (chosen < 0)
      chosen = colorChoice.curColorAfter ? static_cast<int32_t>(*colorChoice.curColorAfter) : saved;
    setVariable(d, bufferText(a.macroVarName), decimal(chosen));
  } else if (command == "GCOLE") {
    // Without a picked entity the variable is left as it was; a picked id that is not in the
    // drawing stores "-1".
    if (a.gcoleEntity) {
      EntityBytes* e = d.find(*a.gcoleEntity);
      setVariable(d, bufferText(a.macroVarName),
                  decimal(e ? getU8(e->data(), ent_off::color) : -1));
    }
  }
  return ex;
}

}  // namespace orvel_model
