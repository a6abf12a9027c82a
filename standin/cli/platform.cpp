#include "standin/cli/platform.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#endif

namespace orvel_cli {

void useBinaryStandardStreams() {
#ifdef _WIN32
  // Text mode would turn every "\n" into "\r\n" and differ from the native build.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
}

}  // namespace orvel_cli
