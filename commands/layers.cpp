// Layers: ADDLAYER adds a layer by name, FIXLAYER renumbers the whole layer
// table and moves the entities with their layers.
//
// ADDLAYER is a chain of one request: handler -> "Layer name: " -> final step,
// which adds the layer unless the name is taken (or is "MERGE", which
// GetLayerNr cannot tell from a missing name) and puts the current layer
// back. A cancel ends the run with CmdEnd alone.
//
// FIXLAYER asks nothing. Its handler walks the table once, giving "MERGE" 0,
// "STANDARD" 1 and every other layer the next number from 256 up, and notes
// each old number's new one in a map. Then one scan moves every entity from
// the old number of its layer to the new one, so that an entity never follows
// a number handed out during the same run; there is no scan when no number
// changes. The changed table goes back to the host with IBlkSVC.

#include "commands/chain.h"
#include "commands/handlers.h"
#include "host/fields.h"
#include "host/host_ops.h"
#include "host/win_api.h"

// ---- ADDLAYER ----------------------------------------------------------

static GuardedText<256> newLayerName;

static const PromptList layerNamePrompt = {"Layer name: "};

static int32_t XPCALL addlayerApply(int32_t cancel, int32_t, int32_t);

// XP_REQUEST(kind, flags, dest, prompt, mode, next)
static const ReqDesc addlayerNameReq = XP_REQUEST(REQ_TEXT, REQF_LAYER_NAME, newLayerName.text,
                                                  &layerNamePrompt, MODE_LAYER_NAME, addlayerApply);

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

// What a run of FIXLAYER decided for one old layer number. The map is
// indexed by the 16-bit old number and covers them all, so no lookup can
// miss and nothing is allocated. An entry counts only when its stamp is the
// present run's, so the map needs no clearing between runs.
struct LayerRenumbering {
  uint32_t stamp;   // the run that wrote the entry
  int16_t newNr;    // the number the layer's entities move to
  uint8_t changes;  // newNr differs from the old number
  uint8_t moved;    // an entity has moved and owner's flags say so
  void* owner;      // the layer record that takes the entities
};

static LayerRenumbering renumbering[65536];
static uint32_t renumberingRun;

static LayerRenumbering& renumberingOf(int32_t oldNr) {
  return renumbering[static_cast<uint16_t>(oldNr)];
}

static void startRenumbering();
static bool renumberTable(void* block);
static int32_t newNumberFor(void* block, const char* name);
static int32_t XPCALL fixlayerScan(int32_t, void* entity, int32_t, int32_t);

// FIXLAYER: no question; renumbers the layers (MERGE 0, STANDARD 1, others from 256) and moves
// their entities.
int32_t XPCALL fixlayerHandler() {
  void* block = GetIBlk(IBLK_LAYERS);
  if (block != nullptr) {
    startRenumbering();
    if (renumberTable(block)) DLScan(0, fixlayerScan, SCAN_ALL, 0, 0);
    IBlkSVC(IBLK_LAYERS, IBLK_LAYERS, block);
  }
  return CmdEnd();
}

// Starts a run whose stamp no entry carries yet; when the stamp wraps
// around, stale entries could look current, so they are cleared once.
static void startRenumbering() {
  ++renumberingRun;
  if (renumberingRun == 0) {
    for (LayerRenumbering& entry : renumbering) entry.stamp = 0;
    renumberingRun = 1;
  }
}

// Renumbers every record in table order and fills the map; true when some
// old number's entities are to move. Where two records carry one old number,
// the first takes its entities and the later one only gets its new number.
static bool renumberTable(void* block) {
  bool anyChange = false;
  storeLow(block, lyr::nextLayerNr, 256);
  unsigned char* rec = fieldAt(block, lyr::firstRecord);
  // The host keeps recLen positive in every record before the end marker,
  // so this walk moves forward and stops at the marker's recLen of 0.
  for (int32_t recLen = widen(rec, lyr::recLen); recLen != 0; recLen = widen(rec, lyr::recLen)) {
    storeLow(rec, lyr::layerFlags, 0);
    int32_t oldNr = widen(rec, lyr::layerNr);
    int32_t newNr = newNumberFor(block, reinterpret_cast<const char*>(fieldAt(rec, lyr::name)));
    storeLow(rec, lyr::layerNr, newNr);
    LayerRenumbering& entry = renumberingOf(oldNr);
    if (entry.stamp != renumberingRun) {
      entry.stamp = renumberingRun;
      entry.newNr = static_cast<int16_t>(newNr);
      entry.changes = newNr != oldNr;
      entry.moved = 0;
      entry.owner = rec;
      anyChange = anyChange || newNr != oldNr;
    }
    rec += recLen;
  }
  return anyChange;
}

// The new number of a layer record; other layers draw theirs from the
// block's nextLayerNr, which counts on as a 16-bit value.
static int32_t newNumberFor(void* block, const char* name) {
  if (lstrcmpA(name, "MERGE") == 0) return 0;
  if (lstrcmpA(name, "STANDARD") == 0) return 1;
  int32_t nr = widen(block, lyr::nextLayerNr);
  storeLow(block, lyr::nextLayerNr, nr + 1);
  return nr;
}

// Moves an entity from the old number of its layer to the new one, and marks
// that layer's record the first time one of its entities moves.
static int32_t XPCALL fixlayerScan(int32_t, void* entity, int32_t, int32_t) {
  LayerRenumbering& entry = renumberingOf(widen(entity, ent::layer));
  if (entry.stamp == renumberingRun && entry.changes != 0) {
    storeLow(entity, ent::layer, entry.newNr);
    if (entry.moved == 0) {
      entry.moved = 1;
      storeLow(entry.owner, lyr::layerFlags, LAYER_ENTITIES_MOVED);
    }
  }
  return 0;
}
