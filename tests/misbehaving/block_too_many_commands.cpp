// Names 5,000 commands, C0000 to C4999, each with the same handler: more
// than the validator checks.
#include "tests/misbehaving/module.h"

namespace {
constexpr int kCommands = 5000;
struct NameList {
  // Six bytes a name, four digits between C and NUL; the one byte over stays 0 and is the empty
  // name that ends the list.
  char bytes[kCommands * 6 + 1];
};
constexpr NameList makeNames() {
  NameList l{};
  for (int i = 0; i < kCommands; ++i) {
    char* n = l.bytes + i * 6;
    n[0] = 'C';
    n[1] = static_cast<char>('0' + i / 1000);
    // For i = 1234, 1234 / 100 is 12 and % 10 leaves the digit 2.
    n[2] = static_cast<char>('0' + i / 100 % 10);
    n[3] = static_cast<char>('0' + i / 10 % 10);
    n[4] = static_cast<char>('0' + i % 10);
    n[5] = 0;
  }
  return l;
}
struct ProcTable {
  // Two more than the commands: the about entry at 0 and the closing null at 5001, left by t{}.
  CmdProc procs[kCommands + 2];
};
ProcTable makeProcs() {
  ProcTable t{};
  t.procs[0] = aboutEntry;
  for (int i = 1; i <= kCommands; ++i) t.procs[i] = breakHandler;
  return t;
}
constexpr NameList names = makeNames();
ProcTable procs = makeProcs();
XPRegBlock block = MODULE_BLOCK(names.bytes, procs.procs);
}  // namespace
MODULE_ENTRY_REGISTERING(block)
