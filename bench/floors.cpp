/*
 * Makes each command's change directly on an array of entity records, as the yardstick for the
 * command itself. The attribute changes share one compare-and-store loop, and the layer
 * renumbering looks each record up in a table built beforehand. The undoable changes clear their
 * log, then copy each record into it before altering or dropping it.
 */
#include "floors.h"

#include <cstring>

#include "hostapi/fields.h"

namespace bench::floors {

namespace {

// The loop of the attribute commands: where the compared field equals the
// key, store the value. Compare and Store are the accessors themselves.
template <typename Matches, typename Store>
void replaceWhere(Records& r, Matches matches, Store store) {
  // Both callables are template parameters, so the compiler can inline them and leave no call per
  // record.
  for (standin::EntityBytes& rec : r) {
    if (matches(rec.data())) store(rec.data());
  }
}

// Must run before the record is stored to or overwritten, since it copies the bytes as they are
// now.
void keep(UndoLog& log, const Records& r, size_t i) {
  log.before.emplace_back(static_cast<uint32_t>(i), r[i]);
}

}  // namespace

// Compares and stores the same field, so a second call with the same arguments finds no match
// unless from equals to.
void fillStyleToFillStyle(Records& r, int32_t from, int32_t to) {
  replaceWhere(
      r, [=](const void* e) { return widen(e, ent::fillStyle) == from; },
      [=](void* e) { storeLow(e, ent::fillStyle, to); });
}

void colorToLineWidth(Records& r, int32_t color, const float* width) {
  replaceWhere(
      r, [=](const void* e) { return widen(e, ent::color) == color; },
      [=](void* e) { storeFloatBits(e, ent::lineWidth, width); });
}

void colorToLineStyle(Records& r, int32_t color, int32_t style) {
  replaceWhere(
      r, [=](const void* e) { return widen(e, ent::color) == color; },
      [=](void* e) { storeLow(e, ent::lineStyle, style); });
}

void fillStyleToLayer(Records& r, int32_t fillStyle, int32_t layer) {
  replaceWhere(
      r, [=](const void* e) { return widen(e, ent::fillStyle) == fillStyle; },
      [=](void* e) { storeLow(e, ent::layer, layer); });
}

void mpolyToLayer(Records& r, int32_t layer) {
  replaceWhere(
      r, [](const void* e) { return widen(e, ent::type) == ENT_MPOLY; },
      [=](void* e) { storeLow(e, ent::layer, layer); });
}

void lineStyleToLineWidth(Records& r, int32_t style, const float* width) {
  replaceWhere(
      r, [=](const void* e) { return widen(e, ent::lineStyle) == style; },
      [=](void* e) { storeFloatBits(e, ent::lineWidth, width); });
}

void layerToLineWidth(Records& r, int32_t layer, const float* width) {
  replaceWhere(
      r, [=](const void* e) { return widen(e, ent::layer) == layer; },
      [=](void* e) { storeFloatBits(e, ent::lineWidth, width); });
}

LayerMoves layerMovesFor(const std::vector<standin::LayerSpec>& table) {
  // Numbers that the table lacks keep changes at 0, so their entities stay where they are.
  LayerMoves moves(65536, LayerMove{0, 0});
  std::vector<bool> seen(65536, false);
  int16_t next = 256;
  for (const standin::LayerSpec& layer : table) {
    // For MERGE 0, STANDARD 1, LAYER0 257, LAYER1 256, the fixed two keep their numbers, 257
    // becomes 256 and 256 becomes 257. A repeated old number still uses up a new one here, but the
    // first entry's move stands.
    int16_t nr = layer.name == "MERGE" ? 0 : layer.name == "STANDARD" ? 1 : next++;
    uint16_t old = static_cast<uint16_t>(layer.number);
    if (seen[old]) continue;
    seen[old] = true;
    moves[old] = LayerMove{nr, static_cast<uint8_t>(nr != layer.number)};
  }
  return moves;
}

void moveLayers(Records& r, const LayerMoves& moves) {
  for (standin::EntityBytes& rec : r) {
    // Each record is looked up once by its old number, so a swap such as 256 and 257 cannot chain.
    // The unsigned cast keeps a negative number inside the 65536 entries.
    const LayerMove& m = moves[static_cast<uint16_t>(widen(rec.data(), ent::layer))];
    if (m.changes) storeLow(rec.data(), ent::layer, m.newNr);
  }
}

void textsToFontZero(Records& r, UndoLog& log) {
  log.clear();
  for (size_t i = 0; i < r.size(); ++i) {
    if (widen(r[i].data(), ent::type) != ENT_TEXT) continue;
    // Every text is selected and logged, even one whose font is already 0.
    log.selected.push_back(static_cast<uint32_t>(i));
    keep(log, r, i);
    storeLow(r[i].data(), ent::font, 0);
  }
}

void textsToStretch(Records& r, const float* stretch, UndoLog& log) {
  log.clear();
  for (size_t i = 0; i < r.size(); ++i) {
    // Texts that already have the stretch are skipped, so the log holds only records that change.
    if (widen(r[i].data(), ent::type) != ENT_TEXT ||
        floatEquals(r[i].data(), ent::stretch, stretch))
      continue;
    keep(log, r, i);
    storeFloatBits(r[i].data(), ent::stretch, stretch);
  }
}

void eraseNotes(Records& r, UndoLog& log) {
  log.clear();
  size_t kept = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    if (widen(r[i].data(), ent::type) == ENT_NOTE) {
      keep(log, r, i);
    } else {
      // For note, text, note, text, the texts move to positions 0 and 1 and the array shrinks to
      // 2. Since kept never passes i, a record is read before its place is overwritten, and logged
      // positions are those before the erase.
      if (kept != i) r[kept] = r[i];
      ++kept;
    }
  }
  r.resize(kept);
}

}  // namespace bench::floors
