// Paths from the build (ORVEL_PLUGIN, the files a test checks) are Unix
// paths. A Windows program runs under Wine, which maps the Unix root to
// drive Z:, so there it turns them into Windows paths before use; elsewhere
// a path is used as it is given.
#pragma once

#include <string>

namespace standin {

inline std::string hostPath(std::string path) {
#if defined(_WIN32)
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path)
    if (c == '/') c = '\\';
#endif
  return path;
}

}  // namespace standin
