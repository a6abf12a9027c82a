// Keeps the record address its pick is answered with and hands it to
// EUndraw and EDraw in the next run, where the record has moved. It never
// scans: the pick alone hands it the record.
#include "tests/misbehaving/module.h"

static void* picked;
static void* kept;

static int32_t XPCALL keepPicked(int32_t cancel, int32_t, int32_t) {
  if (cancel == 0 && picked != nullptr) kept = picked;
  return CmdEnd();
}

static const PromptList pickPrompt = {"Entity: "};
static const ReqDesc pickRequest =
    XP_REQUEST(REQ_PICK, REQF_NONE, &picked, &pickPrompt, MODE_PICK, keepPicked);

extern "C" int32_t XPCALL breakHandler() {
  if (kept != nullptr) {
    EUndraw(kept);
    EDraw(kept);
  }
  return ReqData(&pickRequest);
}
