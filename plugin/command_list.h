// The commands in registration order: the name list and the handler table
// are both made from this one list, so they cannot drift apart. A new
// command goes at the end (the position is the host's command number, which
// macros rely on); the whole checklist is "Adding a command" in README.md.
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
