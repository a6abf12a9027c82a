// What each system's file code gives the shared part (file_io.cpp).
#pragma once

#include <string>

namespace standin::cli {

// Why an output cannot be written to the path (not empty): a folder, a
// device, a missing or unwritable folder, in the system's words where it
// gave them; empty when it can be.
std::string whyNotWritable(const std::string& path);

}  // namespace standin::cli
