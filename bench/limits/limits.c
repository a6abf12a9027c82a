/* The hand-written limits (see limits.h): the table of them, the scans that
 * make no host call (in C, which compiles them to the load, the compare and
 * the store: nothing to take away), and the keys they read. The scans that
 * call the host are in redraw_limits.S. The offsets are the host's entity
 * record layout, written here by hand; the benchmark holds every limit's
 * result against the floor's, as it does the commands'. */
#include "limits.h"

#include <string.h>

#if defined(_WIN32)
#define LIMIT_EXPORT __declspec(dllexport)
#define LIMIT_LOCAL
#else
#define LIMIT_EXPORT __attribute__((visibility("default")))
#define LIMIT_LOCAL __attribute__((visibility("hidden")))
#endif

/* Entity record offsets and the values compared. */
enum {
  OFF_TYPE = 4,
  OFF_LAYER = 12,
  OFF_FILL_STYLE = 18,
  TYPE_MPOLY = 17
};

/* Read by the assembly under this name. */
LIMIT_LOCAL struct LimitKeys keys __asm__("limit_keys");
static uint16_t moveBy[65536];
static uint8_t moved[65536];

#define AT(e, off) ((unsigned char*)(e) + (off))

static int32_t u8At(void* e, int off) { return *AT(e, off); }
static int32_t i16At(void* e, int off) {
  int16_t v;
  memcpy(&v, AT(e, off), 2);
  return v;
}
static void store16(void* e, int off, int32_t v) {
  uint16_t w = (uint16_t)v;
  memcpy(AT(e, off), &w, 2);
}

/* ---- in assembly (redraw_limits.S): the scans that call the host ----- */

#define ASM_LIMIT(name, symbol) \
  int32_t LIMIT_CALL name(int32_t h, void* e, int32_t p1, int32_t p2) __asm__(symbol)
ASM_LIMIT(fillStyleLimit, "limit_fill_style");
ASM_LIMIT(c2lwLimit, "limit_c2lw");
ASM_LIMIT(c2lsLimit, "limit_c2ls");
ASM_LIMIT(ls2lwLimit, "limit_ls2lw");
ASM_LIMIT(l2lwLimit, "limit_l2lw");
ASM_LIMIT(fontArialLimit, "limit_fontarial");
ASM_LIMIT(strfactLimit, "limit_strfact");
ASM_LIMIT(delnotesLimit, "limit_delnotes");

/* ---- a layer change without redraw ------------------------------------ */

static int32_t LIMIT_CALL fs2lLimit(int32_t h, void* e, int32_t p1, int32_t p2) {
  if (i16At(e, OFF_FILL_STYLE) == keys.key) store16(e, OFF_LAYER, keys.value);
  return 0;
}

static int32_t LIMIT_CALL mpoly2lLimit(int32_t h, void* e, int32_t p1, int32_t p2) {
  if (u8At(e, OFF_TYPE) == TYPE_MPOLY) store16(e, OFF_LAYER, keys.value);
  return 0;
}

/* ---- FIXLAYER: the map lookup ------------------------------------------ */

/* The load of the old number, the map's entry, and on a move the byte
 * flag and the field XORed with the entry in place (read again after the
 * flag's store, so that the old number need not be kept in a fourth
 * register, which would be saved and restored on every entity). */
static int32_t LIMIT_CALL fixlayerLimit(int32_t h, void* e, int32_t p1, int32_t p2) {
  uint16_t old = (uint16_t)i16At(e, OFF_LAYER);
  uint16_t by = moveBy[old];
  if (by != 0) {
    moved[old] = 1;
    store16(e, OFF_LAYER, i16At(e, OFF_LAYER) ^ by);
  }
  return 0;
}

static int32_t LIMIT_CALL emptyLimit(int32_t h, void* e, int32_t p1, int32_t p2) { return 0; }

static const struct LimitProcEntry procs[] = {
    {"FS2FS", fillStyleLimit},   {"FSN2FSN", fillStyleLimit}, {"C2LW", c2lwLimit},
    {"C2LS", c2lsLimit},         {"FS2L", fs2lLimit},         {"MPOLY2L", mpoly2lLimit},
    {"LS2LW", ls2lwLimit},       {"L2LW", l2lwLimit},         {"FIXLAYER", fixlayerLimit},
    {"FONTARIAL", fontArialLimit}, {"STRFACT", strfactLimit}, {"DELNOTES", delnotesLimit},
};

static const struct Limits limits = {
    &keys, moveBy, moved, procs, (int)(sizeof procs / sizeof procs[0]), emptyLimit};

LIMIT_EXPORT const struct Limits* orvelLimits(void) { return &limits; }
