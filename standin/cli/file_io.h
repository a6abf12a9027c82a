// Whole files in and out. A file is written to a temporary file beside it and
// renamed over it, so that it is never seen half-written.
#pragma once

#include <string>

namespace orvel_cli {

bool readWholeFile(const std::string& path, std::string* text, std::string* error);
bool writeFileAtomically(const std::string& path, const std::string& text, std::string* error);

}  // namespace orvel_cli
