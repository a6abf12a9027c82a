// Keeps every host rule, and asks as many questions as its first answer
// says. BREAK asks for a number N (0 to 3); it then changes the drawing as
// a command does: every entity's layer field written in place to N (a
// layer alone is not redrawn), the variable ASKED set, the layer "TOLD"
// added; then it asks N more numbers and ends. How many answers a run
// takes is known only once it has run.
#include "tests/misbehaving/module.h"

static int32_t first;
static int32_t more;
static int32_t asked;

static int32_t XPCALL moveToLayer(int32_t, void* entity, int32_t, int32_t) {
  unsigned char* record = static_cast<unsigned char*>(entity);
  record[12] = static_cast<unsigned char>(first);  // the layer, low byte first
  record[13] = 0;
  return 0;
}

static int32_t XPCALL nextAnswer(int32_t cancel, int32_t, int32_t);
static const ReqDesc moreRequest = MODULE_INT_REQUEST(&more, nextAnswer);

static int32_t XPCALL nextAnswer(int32_t cancel, int32_t, int32_t) {
  if (cancel != 0 || ++asked >= first) return CmdEnd();
  return ReqData(&moreRequest);
}

static int32_t XPCALL firstAnswer(int32_t cancel, int32_t, int32_t) {
  if (cancel != 0 || first < 0 || first > 3) return CmdEnd();
  DLScan(0, moveToLayer, kScanAll, 0, 0);
  SetVar("ASKED", "yes");
  AddLayer("TOLD");
  asked = 0;
  if (first == 0) return CmdEnd();
  return ReqData(&moreRequest);
}
static const ReqDesc firstRequest = MODULE_INT_REQUEST(&first, firstAnswer);

extern "C" int32_t XPCALL breakHandler() { return ReqData(&firstRequest); }
