// Standard output and standard error, written straight to their descriptors
// through buffers of the tool's own, so that a failed write is noticed with
// the system's reason (a full disk, a closed pipe, a closed descriptor) and
// turns the run into a failure instead of a lost report.
#pragma once

#include <string>

namespace standin::cli {

// Puts std::cout and std::cerr on the tool's buffers, in binary mode in every
// build ("\n" line ends everywhere).
void useToolStandardStreams();

// Flushes both streams; empty when every byte went out, else what failed,
// "standard output: <reason>", given once (the next call gives it no more).
std::string standardStreamsError();
// Whether a write to either stream has ever failed.
bool standardStreamsFailed();
// Whether standard error is a terminal (a person reads it as it comes).
bool standardErrorIsTerminal();

}  // namespace standin::cli
