// Formats a text into no buffer.
#include "tests/misbehaving/module.h"

extern "C" int32_t XPCALL breakHandler() {
  FormSt(&moduleIntPrompt, nullptr);
  return CmdEnd();
}
