// The commands in registration order: the name list and the handler table
// are both made from this one list, so they cannot drift apart.
//
// To add a command:
//   1. write its handler in the family's file under commands/ and declare it
//      in commands/handlers.h;
//   2. add one line here, at the end (the position is the host's command
//      number, which macros rely on);
//   3. add its line to the about text in registration.cpp;
//   4. fix the expected name-list length in registration.cpp;
//   5. add its cases to the tests of its family.
#pragma once

#define ORVEL_COMMANDS(X)        \
  X(FS2FS, fs2fsHandler)         \
  X(FSN2FSN, fsn2fsnHandler)     \
  X(C2LW, c2lwHandler)           \
  X(C2LS, c2lsHandler)           \
  X(FS2L, fs2lHandler)           \
  X(ADDLAYER, addlayerHandler)   \
  X(FIXLAYER, fixlayerHandler)   \
  X(MPOLY2L, mpoly2lHandler)     \
  X(LS2LW, ls2lwHandler)         \
  X(L2LW, l2lwHandler)           \
  X(FONTARIAL, fontarialHandler) \
  X(SETUNITS, setunitsHandler)   \
  X(STRFACT, strfactHandler)     \
  X(GVD, gvdHandler)             \
  X(GDATE, gdateHandler)         \
  X(DELNOTES, delnotesHandler)   \
  X(SETPICKA, setpickaHandler)   \
  X(GCOL, gcolHandler)           \
  X(GCOLE, gcoleHandler)
