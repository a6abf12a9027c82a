// Writes where its one answer says, each a fault at the edge of a host
// check (the edge table in misbehaving_test.cpp):
//   0..63           byte n of every entity record (in a scan, redrawn after)
//   0x100 + n       byte n of the drawing header
//   0x200 + n       byte n of the layer table, from its first record on
//   0x300 + n       byte n of the record an undo step keeps, after DLClone
//   0x400           draws every entity twice
//   0x401           writes an entity's colour before EUndraw
//   0x500 + n       byte n of the record after the first one handed out, in
//                   memory: a neighbour's, never handed to the module
//   0x600 + n       byte n of the last record handed out, after the scan
// Each byte written is changed (xor 0x5a); with 0x1000 added to the answer,
// a byte of the first four kinds is set to 0 instead.
#include "tests/misbehaving/module.h"

static int32_t code;
static bool zero;
static int32_t XPCALL write(int32_t cancel, int32_t, int32_t);
static const ReqDesc request = MODULE_INT_REQUEST(&code, write);

static unsigned char* bytes(void* p) { return static_cast<unsigned char*>(p); }
static void change(unsigned char& b) { b = zero ? 0 : b ^ 0x5a; }

static int32_t XPCALL entityByte(int32_t, void* entity, int32_t, int32_t) {
  EUndraw(entity);
  change(bytes(entity)[code]);
  EDraw(entity);
  return 0;
}

static int32_t XPCALL keptByte(int32_t, void* entity, int32_t, int32_t) {
  EUndraw(entity);
  void* clone = DLClone(entity);
  if (clone == nullptr) return 0;
  EDraw(clone);
  change(bytes(entity)[code - 0x300]);
  return 0;
}

static int32_t XPCALL drawTwice(int32_t, void* entity, int32_t, int32_t) {
  EDraw(entity);
  return 0;
}

static int32_t XPCALL storeBeforeUndraw(int32_t, void* entity, int32_t, int32_t) {
  bytes(entity)[7] ^= 1;  // the colour, then the redraw: the old image stays
  EUndraw(entity);
  EDraw(entity);
  return 0;
}

static unsigned char* firstVisited;
static unsigned char* lastVisited;
static int32_t XPCALL note(int32_t, void* entity, int32_t, int32_t) {
  if (firstVisited == nullptr) firstVisited = bytes(entity);
  lastVisited = bytes(entity);
  return 0;
}

static int32_t XPCALL write(int32_t cancel, int32_t, int32_t) {
  if (cancel != 0) return CmdEnd();
  zero = (code & 0x1000) != 0;
  code &= 0xfff;
  if (code >= 0 && code < 64) {
    DLScan(0, entityByte, kScanAll, 0, 0);
  } else if (code >= 0x100 && code < 0x160) {
    change(bytes(GetHeaderAdr())[code - 0x100]);
  } else if (code >= 0x200 && code < 0x240) {
    change(bytes(GetIBlk(3))[0x10 + code - 0x200]);
  } else if (code >= 0x300 && code < 0x340) {
    MarkUndo();
    DLScan(0, keptByte, kScanAll, 0, 0);
  } else if (code == 0x400) {
    DLScan(0, drawTwice, kScanAll, 0, 0);
  } else if (code == 0x401) {
    DLScan(0, storeBeforeUndraw, kScanAll, 0, 0);
  } else if (code >= 0x500 && code < 0x540) {
    firstVisited = nullptr;
    DLScan(0, note, kScanAll, 0, 0);
    if (firstVisited != nullptr) change(firstVisited[64 + code - 0x500]);
  } else if (code >= 0x600 && code < 0x640) {
    lastVisited = nullptr;
    DLScan(0, note, kScanAll, 0, 0);
    if (lastVisited != nullptr) change(lastVisited[code - 0x600]);
  }
  return CmdEnd();
}

extern "C" int32_t XPCALL breakHandler() { return ReqData(&request); }
