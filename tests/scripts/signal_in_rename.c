/* Loaded ahead of the C library (LD_PRELOAD) by output_cases.sh: every
 * rename first sends the process the signal numbered in RENAME_SIGNAL, so
 * that the signal lands exactly while a file is being put in place. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

typedef int (*RenameFunction)(const char*, const char*);

int rename(const char* from, const char* to) {
  const char* sig = getenv("RENAME_SIGNAL");
  if (sig != NULL && *sig != '\0') kill(getpid(), atoi(sig));
  RenameFunction next = (RenameFunction)dlsym(RTLD_NEXT, "rename");
  return next(from, to);
}
