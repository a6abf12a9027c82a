// Layers: ADDLAYER adds a layer by name, FIXLAYER renumbers the whole layer
// table and moves the entities with their layers.
//
// ADDLAYER is a chain of one request: handler -> "Layer name: " -> final step,
// which adds the layer unless the name is taken (or is "MERGE", which
// GetLayerNr cannot tell from a missing name) and puts the current layer
// back. A cancel ends the run with CmdEnd alone.
//
// FIXLAYER asks nothing. Its handler walks the table before and after one
// scan. The first walk clears every record's flags and notes, for each old
// number, the new one its first record gets ("MERGE" 0, "STANDARD" 1, every
// other layer the next number from 256 up); it writes no number. Then one
// scan moves every entity from the old number of its layer to the new one,
// so that an entity never follows a number handed out during the same run,
// while the table still holds the numbers the entities carry; there is no
// scan when no number changes. The last walk writes the new numbers and
// marks the records whose entities moved. The changed table goes back to the
// host with IBlkSVC.

#include "commands/chain.h"
#include "commands/handlers.h"
#include "host/fields.h"
#include "host/host_ops.h"
#include "host/win_api.h"

// ---- ADDLAYER ----------------------------------------------------------

static GuardedText<256> newLayerName;

static const PromptList layerNamePrompt = {"Layer name: "};

static int32_t XPCALL addlayerApply(int32_t cancel, int32_t, int32_t);

static const ReqDesc addlayerNameReq = {.kind = REQ_TEXT,
                                        .flags = REQF_LAYER_NAME,
                                        .dest = newLayerName.text,
                                        .prompt = &layerNamePrompt,
                                        .mode = MODE_LAYER_NAME,
                                        .next = addlayerApply};

// ADDLAYER: layer name; adds an empty layer of that name unless one exists, keeping the current
// layer.
int32_t XPCALL addlayerHandler() { return ReqData(&addlayerNameReq); }

// GetLayerNr answers 0 both for "MERGE" and for a name it does not know, so
// "MERGE" is tested by itself. AddLayer may make the new layer current; the
// header is fetched again after it and the old current layer written back.
static int32_t XPCALL addlayerApply(int32_t cancel, int32_t, int32_t) {
  const char* name = newLayerName.text;
  if (cancel == 0 && static_cast<int16_t>(GetLayerNr(name)) == 0 && lstrcmpA(name, "MERGE") != 0) {
    int32_t currentLayer = widen(GetHeaderAdr(), hdr::curLayer);
    AddLayer(name);
    storeLow(GetHeaderAdr(), hdr::curLayer, currentLayer);
    UpdScreenTools();
  }
  return CmdEnd();
}

// ---- FIXLAYER ----------------------------------------------------------

// What a run of FIXLAYER decided, indexed by the 16-bit old number so that
// every lookup hits and nothing is allocated: the new number of the first
// record holding that number, and one bit each for "a record holds it",
// "its first record drew the new number from nextLayerNr" and "an entity of
// it moved". The bits are cleared at the start of every run.
static uint16_t newNumberOf[65536];
static uint32_t numberPresent[65536 / 32];
static uint32_t numberDrawn[65536 / 32];
static uint32_t entitiesMoved[65536 / 32];
static_assert(sizeof newNumberOf + sizeof numberPresent + sizeof numberDrawn +
                      sizeof entitiesMoved <=
                  160 * 1024,
              "FIXLAYER's map is to stay small in the host's address space");

[[gnu::always_inline]] static inline bool bitOf(const uint32_t* bits, uint16_t nr) {
  return (bits[nr / 32] >> (nr % 32) & 1) != 0;
}
[[gnu::always_inline]] static inline void setBit(uint32_t* bits, uint16_t nr) {
  bits[nr / 32] |= uint32_t{1} << (nr % 32);
}
static void clearBit(uint32_t* bits, uint16_t nr) { bits[nr / 32] &= ~(uint32_t{1} << (nr % 32)); }

static bool planRenumbering(void* block);
static void writeNewNumbers(void* block);
static int32_t newNumberFor(const unsigned char* rec, int16_t& next);
static int32_t XPCALL fixlayerScan(int32_t, void* entity, int32_t, int32_t);

// FIXLAYER: no question; renumbers the layers (MERGE 0, STANDARD 1, others from 256) and moves
// their entities.
int32_t XPCALL fixlayerHandler() {
  void* block = GetIBlk(IBLK_LAYERS);
  if (block != nullptr) {
    if (planRenumbering(block)) DLScan(0, fixlayerScan, SCAN_ALL, 0, 0);
    writeNewNumbers(block);
    IBlkSVC(IBLK_LAYERS, IBLK_LAYERS, block);
  }
  return CmdEnd();
}

// Clears every record's flags and fills the map; true when some old number's
// entities are to move. Where two records carry one old number, the first
// takes its entities.
static bool planRenumbering(void* block) {
  for (uint32_t& word : numberPresent) word = 0;
  for (uint32_t& word : numberDrawn) word = 0;
  for (uint32_t& word : entitiesMoved) word = 0;
  bool anyChange = false;
  int16_t next = 256;
  unsigned char* rec = fieldAt(block, lyr::firstRecord);
  // The host keeps recLen positive in every record before the end marker,
  // so this walk moves forward and stops at the marker's recLen of 0.
  for (int32_t recLen = widen(rec, lyr::recLen); recLen != 0; recLen = widen(rec, lyr::recLen)) {
    storeLow(rec, lyr::layerFlags, 0);
    int32_t oldNr = widen(rec, lyr::layerNr);
    int16_t drawnBefore = next;
    int32_t newNr = newNumberFor(rec, next);
    uint16_t index = static_cast<uint16_t>(oldNr);
    if (!bitOf(numberPresent, index)) {
      setBit(numberPresent, index);
      if (next != drawnBefore) setBit(numberDrawn, index);
      newNumberOf[index] = static_cast<uint16_t>(newNr);
      anyChange = anyChange || newNr != oldNr;
    }
    rec += recLen;
  }
  return anyChange;
}

// Gives every record its new number, the same as planned, and flags the
// first record of each old number whose entities moved. The first record of
// a number takes its new number from the map; a later one, which the map
// does not hold, has its name compared again. nextLayerNr ends one above the
// last number handed out.
static void writeNewNumbers(void* block) {
  int16_t next = 256;
  unsigned char* rec = fieldAt(block, lyr::firstRecord);
  for (int32_t recLen = widen(rec, lyr::recLen); recLen != 0; recLen = widen(rec, lyr::recLen)) {
    uint16_t index = static_cast<uint16_t>(widen(rec, lyr::layerNr));
    if (bitOf(numberPresent, index)) {
      clearBit(numberPresent, index);  // later records of this number are not the first
      storeLow(rec, lyr::layerNr, static_cast<int16_t>(newNumberOf[index]));
      if (bitOf(numberDrawn, index)) next = static_cast<int16_t>(next + 1);
      if (bitOf(entitiesMoved, index)) storeLow(rec, lyr::layerFlags, LAYER_ENTITIES_MOVED);
    } else {
      storeLow(rec, lyr::layerNr, newNumberFor(rec, next));
    }
    rec += recLen;
  }
  storeLow(block, lyr::nextLayerNr, next);
}

// The new number of a layer record; other layers draw theirs from `next`,
// which counts on as a 16-bit value, as the block's nextLayerNr does.
static int32_t newNumberFor(const unsigned char* rec, int16_t& next) {
  const char* name = reinterpret_cast<const char*>(fieldAt(rec, lyr::name));
  if (lstrcmpA(name, "MERGE") == 0) return 0;
  if (lstrcmpA(name, "STANDARD") == 0) return 1;
  int32_t nr = next;
  next = static_cast<int16_t>(nr + 1);
  return nr;
}

// Moves an entity from the old number of its layer to the new one.
static int32_t XPCALL fixlayerScan(int32_t, void* entity, int32_t, int32_t) {
  uint16_t index = static_cast<uint16_t>(widen(entity, ent::layer));
  if (bitOf(numberPresent, index) && newNumberOf[index] != index) {
    storeLow(entity, ent::layer, static_cast<int16_t>(newNumberOf[index]));
    setBit(entitiesMoved, index);
  }
  return 0;
}
