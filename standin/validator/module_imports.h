// The names a module imports that this host does not provide, read from the
// module file itself (ELF's dynamic symbols, or the DLL's imports from the
// host program), comma-separated; empty when every import is there or the
// file cannot be read.
#pragma once

#include <string>

namespace standin::cli {

std::string missingHostImports(const std::string& modulePath);

}  // namespace standin::cli
