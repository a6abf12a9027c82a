// The one place where the tool needs the platform: output is written byte for
// byte, with "\n" line ends in every build.
#pragma once

namespace orvel_cli {
void useBinaryStandardStreams();
}
