// A command line tried before it runs: the command run on a copy of the
// whole process (natively a fork, which the copy ends), to learn whether the
// line gives it more answers than it takes. The drawing, the module's own
// variables and the outputs stay as they were; only the answer is learned.
// Where there is no fork (Windows) nothing is tried.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "standin/host/host.h"

namespace standin::cli {

// How many of `answers` the command takes when it would leave some over
// (and none was unsuitable); none when it takes them all, or when the trial
// could not tell.
std::optional<size_t> answersTakenWhenTooMany(standin::Host& host, const std::string& command,
                                              const std::vector<standin::Answer>& answers);

// The answers a run took: one for each request and each colour dialog.
size_t answersTaken(const standin::RunReport& report);

}  // namespace standin::cli
