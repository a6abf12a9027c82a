// The floors: for each command family, a plain loop that makes the command's
// change to the same records (the host's 64-byte records, copied into one
// array in drawing order), with no host and no call per entity. Fields are
// read and written through the plug-in's own accessors (hostapi/fields.h), so a
// floor compares and stores exactly as the scan procedures do. What a floor
// leaves out is what the command pays for being a plug-in: the command's
// requests and steps, the host's scan loop, one indirect call per entity
// and the host calls made per entity (EUndraw, EDraw, DLSelect, DLClone,
// DLErase). The undoable changes keep, as any undo must, a copy of each
// record before it changes (or goes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "standin/host/host.h"

namespace bench::floors {

// The floor's records start on a cache line, as the host's chunks of
// records do: each record fills one line in both, so neither side pays for
// records that straddle two.
template <typename T>
struct LineAligned {
  using value_type = T;
  static constexpr std::align_val_t kAlign{64};
  LineAligned() = default;
  template <typename U>
  LineAligned(const LineAligned<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kAlign)); }
  void deallocate(T* p, size_t) { ::operator delete(p, kAlign); }
  template <typename U>
  bool operator==(const LineAligned<U>&) const {
    return true;
  }
};
using Records = std::vector<standin::EntityBytes, LineAligned<standin::EntityBytes>>;

// Reals come by address and move as their bits, as the plug-in's answers do.

// What an undoable change keeps: the position and the old bytes of every
// record it changes or deletes, and (FONTARIAL) the positions selected.
struct UndoLog {
  std::vector<std::pair<uint32_t, standin::EntityBytes>> before;
  std::vector<uint32_t> selected;
  void clear() {
    before.clear();
    selected.clear();
  }
};

void fillStyleToFillStyle(Records& r, int32_t from, int32_t to);           // FS2FS, FSN2FSN
void colorToLineWidth(Records& r, int32_t color, const float* width);      // C2LW
void colorToLineStyle(Records& r, int32_t color, int32_t style);           // C2LS
void fillStyleToLayer(Records& r, int32_t fillStyle, int32_t layer);       // FS2L
void mpolyToLayer(Records& r, int32_t layer);                              // MPOLY2L
void lineStyleToLineWidth(Records& r, int32_t style, const float* width);  // LS2LW
void layerToLineWidth(Records& r, int32_t layer, const float* width);      // L2LW

// FIXLAYER: a table indexed by the 16-bit old layer number.
struct LayerMove {
  int16_t newNr;
  uint8_t changes;
};
using LayerMoves = std::vector<LayerMove>;  // 65536 entries
LayerMoves layerMovesFor(const std::vector<standin::LayerSpec>& table);
void moveLayers(Records& r, const LayerMoves& moves);

void textsToFontZero(Records& r, UndoLog& log);                       // FONTARIAL
void textsToStretch(Records& r, const float* stretch, UndoLog& log);  // STRFACT, all selected
void eraseNotes(Records& r, UndoLog& log);  // DELNOTES: the survivors close up

}  // namespace bench::floors
