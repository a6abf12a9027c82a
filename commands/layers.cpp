// Layers: ADDLAYER adds a layer by name, FIXLAYER renumbers the whole layer
// table and moves the entities with their layers.
//
// ADDLAYER is a chain of one request: handler -> "Layer name: " -> final step,
// which adds the layer unless the name is taken (or is "MERGE", which
// GetLayerNr cannot tell from a missing name) and puts the current layer
// back. A cancel ends the run with CmdEnd alone.
//
// FIXLAYER asks nothing. Its handler walks the table before and after one
// scan. The first walk notes, for each old number, the new one its first
// record gets ("MERGE" 0, "STANDARD" 1, every other layer the next number
// from 256 up); it writes nothing, so that a table with more layers than
// the numbers up to 32767 hold is left as it stands, with a message. Then,
// with every record's flags cleared, one scan moves every entity from the
// old number of its layer to the new one, so that an entity never follows a
// number handed out during the same run, while the table still holds the
// numbers the entities carry; there is no scan when no number changes. The
// last walk writes the new numbers and marks the records whose entities
// moved. The changed table goes back to the host with IBlkSVC.

#include "commands/chain.h"
#include "commands/handlers.h"
#include "hostapi/fields.h"
#include "hostapi/host_ops.h"
#include "hostapi/win_api.h"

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
// record holding that number as new XOR old (0: it stays, and for every
// number no record holds), and a byte of what is known of the number: a
// record holds it, an entity of it moved. The scan notes a move with one
// store of a byte (a bit in a string of them would be set with `bts` on
// memory, which the processor runs as a microcoded sequence of its own).
// The walk that writes the new numbers back clears what it read, so the map
// is all zero between runs and no run clears it whole.
static uint16_t moveBy[65536];
static uint8_t numberState[65536];
enum : uint8_t { NUMBER_PRESENT = 1, ENTITIES_MOVED = 2 };
static_assert(sizeof moveBy + sizeof numberState <= 192 * 1024,
              "FIXLAYER's map is to stay small in the host's address space");

// The numbers handed out run from 256 to 32766, so that nextLayerNr, one
// above the last, still holds a number the host can give its next new
// layer: 32767 at most. One layer more would leave it wrapped to -32768, the
// number of the host's next layer, and, further on, the numbers themselves
// would wrap onto MERGE's and STANDARD's, merging layers whose entities
// could not be told apart again. Such a table is left as it is.
enum : int32_t { FIRST_DRAWN_NR = 256, LAST_NEXT_NR = 32767 };
static const char tooManyLayersMessage[] =
    "Too many layers to renumber: the numbers 256 to 32766 hold 32511 layers besides MERGE and "
    "STANDARD, and 32767 is kept for the next new layer. Nothing was changed.";

struct RenumberingPlan {
  int32_t next;    // one above the last number handed out
  bool anyChange;  // some old number's entities are to move
};

static RenumberingPlan planRenumbering(void* block);
static void forgetPlan(void* block);
static void clearLayerFlags(void* block);
static void writeNewNumbers(void* block);
static int32_t newNumberFor(const unsigned char* rec, int32_t& next);
static int32_t XPCALL fixlayerScan(int32_t, void* entity, int32_t, int32_t);

// FIXLAYER: no question; renumbers the layers (MERGE 0, STANDARD 1, others from 256) and moves
// their entities.
int32_t XPCALL fixlayerHandler() {
  void* block = GetIBlk(IBLK_LAYERS);
  if (block == nullptr) return CmdEnd();
  RenumberingPlan plan = planRenumbering(block);
  if (plan.next > LAST_NEXT_NR) {
    forgetPlan(block);
    ErrorBox(tooManyLayersMessage);
    return CmdEnd();
  }
  if (plan.anyChange) {
    clearLayerFlags(block);
    DLScan(0, fixlayerScan, SCAN_ALL, 0, 0);
  }
  writeNewNumbers(block);
  IBlkSVC(IBLK_LAYERS, IBLK_LAYERS, block);
  return CmdEnd();
}

// The host keeps recLen positive in every record before the end marker, so
// each walk below moves forward and stops at the marker's recLen of 0.
#define FOR_EACH_LAYER_RECORD(rec, block)                                                   \
  for (unsigned char* rec = fieldAt(block, lyr::firstRecord); widen(rec, lyr::recLen) != 0; \
       rec += widen(rec, lyr::recLen))

// Fills the map without writing the table. Where two records carry one old
// number, the first takes its entities.
static RenumberingPlan planRenumbering(void* block) {
  RenumberingPlan plan = {FIRST_DRAWN_NR, false};
  FOR_EACH_LAYER_RECORD(rec, block) {
    uint16_t index = static_cast<uint16_t>(widen(rec, lyr::layerNr));
    uint16_t newNr = static_cast<uint16_t>(newNumberFor(rec, plan.next));
    if (numberState[index] == 0) {
      numberState[index] = NUMBER_PRESENT;
      moveBy[index] = static_cast<uint16_t>(newNr ^ index);
      plan.anyChange = plan.anyChange || newNr != index;
    }
  }
  return plan;
}

// A plan not carried out: its entries cleared, the map all zero again.
static void forgetPlan(void* block) {
  FOR_EACH_LAYER_RECORD(rec, block) {
    uint16_t index = static_cast<uint16_t>(widen(rec, lyr::layerNr));
    moveBy[index] = 0;
    numberState[index] = 0;
  }
}

// While the entities move, every record holds the number they carry, and no
// flag of the last run.
static void clearLayerFlags(void* block) {
  FOR_EACH_LAYER_RECORD(rec, block) storeLow(rec, lyr::layerFlags, 0);
}

// Gives every record its new number, the same as planned, and its flags:
// 0x80 on the first record of each old number whose entities moved, else 0.
// The first record of a number takes its new number from the map (one
// handed out when it is 256 or more); a later one, which the map does not
// hold, has its name compared again. nextLayerNr ends one above the last
// number handed out.
static void writeNewNumbers(void* block) {
  int32_t next = FIRST_DRAWN_NR;
  FOR_EACH_LAYER_RECORD(rec, block) {
    uint16_t index = static_cast<uint16_t>(widen(rec, lyr::layerNr));
    uint16_t flags = 0;
    if (uint8_t state = numberState[index]; state != 0) {
      numberState[index] = 0;  // later records of this number are not the first
      int16_t newNr = static_cast<int16_t>(index ^ moveBy[index]);
      moveBy[index] = 0;
      if (newNr >= FIRST_DRAWN_NR) ++next;
      if (state & ENTITIES_MOVED) flags = LAYER_ENTITIES_MOVED;
      storeLow(rec, lyr::layerNr, newNr);
    } else {
      storeLow(rec, lyr::layerNr, newNumberFor(rec, next));
    }
    storeLow(rec, lyr::layerFlags, flags);
  }
  storeLow(block, lyr::nextLayerNr, next);
}
#undef FOR_EACH_LAYER_RECORD

// The new number of a layer record; other layers draw theirs from `next`.
static int32_t newNumberFor(const unsigned char* rec, int32_t& next) {
  const char* name = reinterpret_cast<const char*>(fieldAt(rec, lyr::name));
  if (lstrcmpA(name, "MERGE") == 0) return 0;
  if (lstrcmpA(name, "STANDARD") == 0) return 1;
  return next++;
}

// Moves an entity from the old number of its layer to the new one. Only a
// number that a record holds has an entry, so the state stored is that of
// a present number whose entities moved. The field is then changed by XOR
// in place, read again after the empty asm statement (which may, for the
// compiler, have written any memory), so that the old number need not
// outlive the store: the compiler then makes do with the three registers
// it may use without saving one. Without it the compiler, which can tell
// that the map is not the entity, keeps the number read first, and with it
// a fourth register saved and restored on every entity.
XPSCAN static int32_t XPCALL fixlayerScan(int32_t, void* entity, int32_t, int32_t) {
  uint16_t index = static_cast<uint16_t>(widen(entity, ent::layer));
  uint16_t by = moveBy[index];
  if (by != 0) {
    numberState[index] = NUMBER_PRESENT | ENTITIES_MOVED;
    __asm__("" ::: "memory");
    storeLow(entity, ent::layer, widen(entity, ent::layer) ^ by);
  }
  return 0;
}
