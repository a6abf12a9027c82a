// The module entry point. The operating system calls it when the plug-in is
// attached to or detached from the host's process; it registers the commands
// at attach and withdraws them at detach, and reports success for every
// reason, whatever the host answers.
//
// On Windows this is the DLL's entry point itself (there is no C run-time
// start-up). Elsewhere the stand-in host's loader calls it by name.

#include "plugin/entry.h"

#include "hostapi/host_ops.h"
#include "plugin/registration.h"

extern "C" ORVEL_ENTRY_EXPORT int32_t XPCALL OrvelEntry(void* instance, uint32_t reason,
                                                        void* reserved) {
  (void)reserved;
  if (reason == PROCESS_ATTACH) {
    orvelRegBlock.selfModule = instance;
    XPRegCmd(&orvelRegBlock);
  } else if (reason == PROCESS_DETACH) {
    XPUnregCmd(&orvelRegBlock);
  }
  return 1;
}
