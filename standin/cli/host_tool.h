// The stand-in host as a command-line tool: loads a drawing and the plug-in,
// runs a script (or lines from standard input) and writes the drawing back.
// Native builds call it as orvel-host; the Windows build as dfx32.exe.
#pragma once

namespace standin::cli {
int runHostTool(int argc, char** argv);
// The command line alone (argv[0] the program), without the standard
// streams and signal handlers runHostTool() sets up: the exit code.
int runCommandLine(int argc, char** argv);
}
