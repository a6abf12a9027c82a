// Formats a text whose placeholder has no value address.
#include "tests/misbehaving/module.h"

static const PromptList1 list = {{"!01"}, {nullptr, FMT_VALUE, 0, VAL_FLOAT32, 2}};

extern "C" int32_t XPCALL breakHandler() {
  char text[64];
  FormSt(&list.head, text);
  return CmdEnd();
}
