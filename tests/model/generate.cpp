/*
 * Builds random layer tables, entities, worlds and answer scripts by mixing three sources: fixed
 * edge values, values copied out of the drawing in hand, and plain random bits. The table comes
 * first, since randomEntities takes its layer numbers from it; randomScript then reads the
 * expected drawing, so that many answers equal a field that some entity really holds. The helpers
 * keep no state of their own beyond constant tables, and what varies comes from the Rng passed in.
 * Adding, removing or reordering a draw therefore changes everything later drawn from the same
 * seed.
 */
#include "model/generate.h"

#include <algorithm>

namespace orvel_model {

namespace {

// Several of these agree only in their low bits: cut to 16 bits, 0x10001 becomes 1, 0xFFFF becomes
// -1 and INT32_MIN + 5 becomes 5. A comparison made at another width than the model's then gives a
// different result.
const std::vector<int32_t> kEdgeIntegers = {
    0,       -1,      1,      2,          5,         17,     129,
    255,     256,     257,    0x7FFF,     0x8000,    -32768, 0xFFFF,
    0x10000, 0x10001, -65536, 0x7FFFFFFF, INT32_MIN, -129,   INT32_MIN + 5,
    0x1FFFF};

// Held as bit patterns, not as float literals, so that the sign of a zero and the payload of a NaN
// are exact.
const std::vector<uint32_t> kEdgeFloats = {
    0x00000000,  // +0
    0x80000000,  // -0
    0x3f800000,  // 1
    0xbf800000,  // -1
    0x40200000,  // 2.5
    0x7f800000,  // +inf
    0xff800000,  // -inf
    0x7fc00000,  // quiet NaN
    0xffc00000,  // negative quiet NaN
    0x7fa00001,  // signalling NaN with a payload
    0x7fc0dead,  // quiet NaN with a payload
    0x00000001,  // smallest denormal
    0x7f7fffff,  // largest finite
    0x3dcccccd,  // 0.1
    0x461c4000,  // 10000
};

const std::vector<int16_t> kEdgeShorts = {0, -1, 1, 0x7FFF, -32768, 255, 256, 257, 2, 300};

std::string randomName(Rng& rng, size_t maxLen) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_ ";
  // The length runs from 1 to maxLen, so the name is never empty; maxLen must be at least 1.
  size_t len = 1 + rng.below(static_cast<uint32_t>(maxLen));
  std::string s;
  // The - 1 leaves out the literal's closing NUL, which would otherwise end a name early.
  for (size_t i = 0; i < len; ++i) s.push_back(kChars[rng.below(sizeof kChars - 1)]);
  return s;
}

// A name that is "MERGE" or "STANDARD" but for case.
std::string caseVariant(Rng& rng, std::string name) {
  // The shift from 'A' to 'a' is right for capitals only, so callers must pass a name wholly in
  // upper case.
  for (char& c : name)
    if (rng.chance(1, 2)) c = static_cast<char>(c - 'A' + 'a');
  // When no letter was flipped the name is still the fixed one, so its last letter is lowered:
  // "MERGE" becomes "MERGe". The result thus always differs from the original.
  if (name == "MERGE" || name == "STANDARD")
    name[name.size() - 1] = static_cast<char>(name.back() - 'A' + 'a');
  return name;
}

// Three draws in eight copy a field of a random entity, three take an edge value, one a small
// number and one any 32 bits. With no entities the first three fall through to the edge values.
int32_t randomInteger(Rng& rng, const ExpectedState& d, size_t fieldOffset, bool byteField) {
  switch (rng.below(8)) {
    case 0:
    case 1:
    case 2:
      if (!d.entities.empty()) {
        const EntityBytes& e = rng.pick(d.entities).second;
        // A byte field widens without sign, so 0xFF gives 255; read as 16 bits it would also take
        // in the byte beside it.
        if (byteField) return e[fieldOffset];
        int16_t v = getI16(e.data(), fieldOffset);
        // mostly the value as the field widens, sometimes its unsigned look-alike
        return rng.chance(3, 4) ? v : static_cast<int32_t>(static_cast<uint16_t>(v));
      }
      [[fallthrough]];
    case 3:
    case 4:
    case 5:
      return rng.pick(kEdgeIntegers);
    case 6:
      return rng.range(-3, 300);
    default:
      return static_cast<int32_t>(rng.next32());
  }
}

uint32_t randomFloatFrom(Rng& rng, const ExpectedState& d, size_t fieldOffset) {
  // The emptiness test must come first, as there is no entity to pick from in an empty drawing.
  if (!d.entities.empty() && rng.chance(1, 3))
    return getU32(rng.pick(d.entities).second.data(), fieldOffset);
  return randomFloatBits(rng);
}

Answer randomCancel(Rng& rng) {
  static const std::vector<int32_t> kFlags = {1, -1, 0x100, 2, INT32_MIN, 0x7FFFFFFF};
  // The shift binds tighter than the OR, so one random bit is set on top of the random value. The
  // flag therefore can't be 0, which would not count as a cancel.
  int32_t flag = rng.chance(1, 2) ? rng.pick(kFlags)
                                  : static_cast<int32_t>(rng.next32() | 1u << rng.below(32));
  return Answer::cancel(flag);
}

Answer randomVarName(Rng& rng) {
  switch (rng.below(10)) {
    case 0:
      return Answer::textValue(std::string(100 + rng.below(100), 'N'));  // longer than the buffer
    case 1:
      return Answer::textValue(std::string(127, 'V'));
    case 2:
      return Answer::rawBytes(randomName(rng, 4));  // no NUL: the rest of the buffer stays
    default: {
      static const std::vector<std::string> kNames = {"A", "value", "X1", "RESULT", "col"};
      return Answer::textValue(rng.chance(1, 2) ? rng.pick(kNames) : randomName(rng, 12));
    }
  }
}

Answer randomLayerName(Rng& rng, const ExpectedState& d) {
  switch (rng.below(10)) {
    case 0:
      return Answer::textValue("MERGE");
    case 1:
      return Answer::textValue(caseVariant(rng, rng.chance(1, 2) ? "MERGE" : "STANDARD"));
    case 2:
      return Answer::textValue(std::string(200 + rng.below(150), 'L'));
    case 3:
    case 4: {
      // an existing name
      std::vector<std::string> names;
      // Walks the records by their own lengths up to the zero length that ends the table. The pos
      // + 4 test keeps the length read inside the block, also when the block is empty.
      size_t pos = blk_off::firstRecord;
      while (pos + 4 <= d.layerBlock.size()) {
        int32_t len = getI32(d.layerBlock.data(), pos);
        if (len == 0) break;
        std::string n;
        for (size_t i = pos + blk_off::name; i < d.layerBlock.size() && d.layerBlock[i]; ++i)
          n.push_back(static_cast<char>(d.layerBlock[i]));
        names.push_back(n);
        pos += static_cast<size_t>(len);
      }
      // A table without records offers no name to pick, so this case then falls through to a
      // random one.
      if (!names.empty()) return Answer::textValue(rng.pick(names));
      [[fallthrough]];
    }
    default:
      return Answer::textValue(randomName(rng, 10));
  }
}

}  // namespace

uint32_t randomFloatBits(Rng& rng) {
  if (rng.chance(3, 4)) return rng.pick(kEdgeFloats);
  return rng.next32();
}

LayerTable randomLayerTable(Rng& rng) {
  LayerTable t;
  uint32_t count;
  switch (rng.below(10)) {
    case 0:
      count = 0;
      break;
    case 1:
      count = 100 + rng.below(201);
      break;  // up to 300 records
    default:
      // Gives 0 to 11 records, so an empty table can come from here as well as from case 0.
      count = rng.below(12);
      break;
  }
  for (uint32_t i = 0; i < count; ++i) {
    standin::LayerSpec l;
    l.name = randomName(rng, 8);
    switch (rng.below(6)) {
      case 0:
        // With 5 records this draws from 256 to 262, so some numbers fall within the run counted
        // up from 256 and others just past it.
        l.number = static_cast<int16_t>(256 + rng.below(count + 2));
        break;  // collides with new numbers
      case 1:
        l.number = rng.pick(kEdgeShorts);
        break;
      case 2:
        // Holds for the position at this point only: a fixed name inserted further down moves the
        // records behind it by one place.
        l.number = static_cast<int16_t>(256 + i);
        break;  // already in place
      default:
        l.number = static_cast<int16_t>(rng.range(2, 600));
        break;
    }
    l.flags = static_cast<uint16_t>(rng.chance(1, 2) ? rng.next32() : 0);
    t.layers.push_back(l);
  }
  // "MERGE" and "STANDARD": missing, once or twice, at any place, with any number.
  for (const char* fixed : {"MERGE", "STANDARD"}) {
    // Gives 0, 1 or 2 copies. The + 1 in the insert position allows a place after the last record,
    // and keeps the bound above 0 when the table is empty.
    uint32_t times = rng.below(3);
    for (uint32_t k = 0; k < times; ++k) {
      standin::LayerSpec l{
          fixed,
          static_cast<int16_t>(rng.chance(1, 2) ? (fixed[0] == 'M' ? 0 : 1) : rng.range(0, 300)),
          static_cast<uint16_t>(rng.next32())};
      t.layers.insert(t.layers.begin() + rng.below(static_cast<uint32_t>(t.layers.size() + 1)), l);
    }
    if (rng.chance(1, 4)) {
      standin::LayerSpec l{caseVariant(rng, fixed), static_cast<int16_t>(rng.range(0, 2)), 0};
      t.layers.insert(t.layers.begin() + rng.below(static_cast<uint32_t>(t.layers.size() + 1)), l);
    }
  }
  // Duplicate numbers.
  if (t.layers.size() > 1 && rng.chance(1, 3)) {
    // Both draws may hit the same record, and then nothing changes.
    size_t from = rng.below(static_cast<uint32_t>(t.layers.size()));
    size_t to = rng.below(static_cast<uint32_t>(t.layers.size()));
    t.layers[to].number = t.layers[from].number;
  }
  // Half of the tables start new numbers at 256; the others take any 16-bit value, negative ones
  // and numbers already in use included.
  t.nextLayerNr = rng.chance(1, 2) ? 256 : static_cast<int16_t>(rng.next32());
  return t;
}

standin::EntityFields randomEntity(Rng& rng, const std::vector<int16_t>& layerPool) {
  // Repeats act as weights: 5 fills three of the 17 places, 17 and 0x81 two each, and the rest are
  // mostly their neighbours and the limits of a byte.
  static const std::vector<uint8_t> kTypes = {5,   5, 5, 17, 17, 0x81, 0x81, 1,   0,
                                              255, 4, 6, 16, 18, 0x80, 0x82, 0x85};
  static const std::vector<uint8_t> kColors = {0, 255, 1, 7, 0x7F, 0x80, 2};
  standin::EntityFields f;
  f.type = rng.chance(7, 8) ? rng.pick(kTypes) : static_cast<uint8_t>(rng.next32());
  f.color = rng.chance(3, 4) ? rng.pick(kColors) : static_cast<uint8_t>(rng.next32());
  f.layer = !layerPool.empty() && rng.chance(3, 4)
                ? rng.pick(layerPool)
                : (rng.chance(1, 2) ? rng.pick(kEdgeShorts) : static_cast<int16_t>(rng.next32()));
  f.lineStyle = rng.chance(3, 4) ? rng.pick(kEdgeShorts) : static_cast<int16_t>(rng.next32());
  f.fillStyle = rng.chance(3, 4) ? rng.pick(kEdgeShorts) : static_cast<int16_t>(rng.next32());
  f.lineWidthBits = randomFloatBits(rng);
  f.font = static_cast<uint16_t>(rng.chance(1, 2) ? rng.below(4) : rng.next32());
  f.stretchBits = randomFloatBits(rng);
  return f;
}

std::vector<standin::EntityFields> randomEntities(Rng& rng, const LayerTable& table) {
  std::vector<int16_t> pool;
  for (const auto& l : table.layers) pool.push_back(l.number);
  // Adds 256 up to 256 plus the table size: with 3 layers 256, 257, 258 and 259, the last one
  // beyond a run of three. The cap keeps the pool below 600.
  for (int16_t n = 256; n < static_cast<int16_t>(256 + table.layers.size() + 1) && n < 600; ++n)
    pool.push_back(n);
  pool.push_back(0);
  pool.push_back(1);
  uint32_t count = rng.chance(1, 12) ? 0 : rng.below(40);
  std::vector<standin::EntityFields> out;
  for (uint32_t i = 0; i < count; ++i) out.push_back(randomEntity(rng, pool));
  return out;
}

World randomWorld(Rng& rng, const std::vector<EntityId>& ids) {
  World w;
  w.hasSetPickA = !rng.chance(1, 4);
  w.layerBlockMissing = rng.chance(1, 25);
  if (rng.chance(1, 8))
    for (EntityId id : ids)
      if (rng.chance(1, 3)) w.cloneFails.insert(id);
  // One year in four is any 16-bit value, so it may have fewer or more than four digits. The day
  // is drawn without regard to the month, so 31 February can occur.
  w.clock.year = static_cast<uint16_t>(rng.chance(3, 4) ? rng.range(1000, 9999) : rng.next32());
  w.clock.month = static_cast<uint16_t>(rng.range(1, 12));
  w.clock.day = static_cast<uint16_t>(rng.range(1, 31));
  w.clock.hour = static_cast<uint16_t>(rng.range(0, 23));
  w.clock.minute = static_cast<uint16_t>(rng.range(0, 59));
  w.clock.second = static_cast<uint16_t>(rng.range(0, 59));
  w.clock.dayOfWeek = 0;
  w.clock.milliseconds = 0;
  return w;
}

std::string randomCommand(Rng& rng) { return rng.pick(commandShapes()).name; }

std::vector<Answer> randomScript(Rng& rng, const std::string& command, const ExpectedState& d) {
  const CommandShape& shape = shapeOf(command);
  std::vector<Answer> script;
  for (size_t i = 0; i < shape.asks.size(); ++i) {
    Ask ask = shape.asks[i];
    // A cancel ends the script early, so it may hold fewer answers than the command has requests.
    // ColorChoice is left out here; its own case supplies the result instead.
    if (ask != Ask::ColorChoice && rng.chance(1, 10)) {
      script.push_back(randomCancel(rng));
      break;
    }
    switch (ask) {
      case Ask::Integer: {
        // the field the answer is compared with, for the keys; any value for the rest
        size_t off = ent_off::fillStyle;
        bool byte = false;
        // The comma makes both assignments depend on the if. For C2LS only the first answer is
        // matched with the colour; its later integers keep the fillStyle default.
        if (command == "C2LW" || (command == "C2LS" && i == 0))
          off = ent_off::color, byte = true;
        else if (command == "LS2LW")
          off = ent_off::lineStyle;
        else if (command == "L2LW" || command == "MPOLY2L" || (command == "FS2L" && i == 1))
          off = ent_off::layer;
        script.push_back(Answer::integerValue(randomInteger(rng, d, off, byte)));
        break;
      }
      case Ask::Real:
        script.push_back(Answer::realFromBits(
            randomFloatFrom(rng, d, command == "STRFACT" ? ent_off::stretch : ent_off::lineWidth)));
        break;
      case Ask::VarName:
        script.push_back(randomVarName(rng));
        break;
      case Ask::LayerName:
        script.push_back(randomLayerName(rng, d));
        break;
      case Ask::Selection: {
        std::vector<EntityId> ids;
        // Each entity is taken two times in three, so the selection may also be empty.
        for (const auto& [id, e] : d.entities)
          if (rng.chance(2, 3)) ids.push_back(id);
        script.push_back(Answer::select(ids));
        break;
      }
      case Ask::Pick:
        if (d.entities.empty() || rng.chance(1, 6))
          script.push_back(Answer::pickNothing());
        else
          script.push_back(Answer::pickEntity(rng.pick(d.entities).first));
        break;
      case Ask::ColorChoice: {
        static const std::vector<int32_t> kResults = {5,         0,          255, -1,
                                                      INT32_MIN, 0x7FFFFFFF, 256, -2};
        int32_t result = rng.chance(3, 4) ? rng.pick(kResults) : static_cast<int32_t>(rng.next32());
        std::optional<int16_t> after;
        // Half the time the second value stays unset, which differs from being set to -1.
        if (rng.chance(1, 2))
          after = rng.chance(1, 3) ? int16_t(-1) : static_cast<int16_t>(rng.next32());
        script.push_back(Answer::color(result, after));
        break;
      }
    }
  }
  return script;
}

}  // namespace orvel_model
