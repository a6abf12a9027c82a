// Paths of build products are Unix paths; under Wine (drive Z: is the Unix
// root) they are turned into Windows paths before use.
#pragma once

#include <string>

namespace pecheck {

inline std::string hostPath(std::string path) {
#if defined(_WIN32)
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path)
    if (c == '/') c = '\\';
#endif
  return path;
}

}  // namespace pecheck
