/*
 * Loads a shared library, looks up one exported function in it by name and returns what that
 * function hands back. The module handle is dropped without being closed, so the library stays
 * loaded after the call.
 */
#include "limits_module.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace bench {

const Limits* loadLimitsModule() {
  std::string path;
#if defined(_WIN32)
  path = "orvel_limits.dll";  // beside the program, where the build puts it
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) throw std::runtime_error("cannot load " + path);
  auto entry = reinterpret_cast<LimitsProc>(
      reinterpret_cast<void*>(GetProcAddress(module, LIMITS_EXPORT_NAME)));
#else
  if (const char* env = std::getenv("ORVEL_LIMITS"); env != nullptr && *env != '\0') path = env;
  // An empty ORVEL_LIMITS counts as unset. If the link cannot be read, the path becomes the bare
  // file name, which dlopen seeks along its library search path.
  if (path.empty()) {
    std::error_code ec;
    path = (std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "orvel_limits.so")
               .string();
  }
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) throw std::runtime_error("cannot load " + path + ": " + dlerror());
  auto entry = reinterpret_cast<LimitsProc>(dlsym(module, LIMITS_EXPORT_NAME));
#endif
  if (entry == nullptr) throw std::runtime_error(path + " has no " LIMITS_EXPORT_NAME);
  return entry();
}

}  // namespace bench
