// Loading the plug-in as a shared object: dlopen, then its entry point with
// process attach; unloading calls it with process detach, then dlclose.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "plugin/entry.h"
#include "standin/loader.h"

namespace standin {

namespace {
enum : uint32_t { kProcessDetach = 0, kProcessAttach = 1 };

OrvelEntryProc entryOf(void* handle) {
  return reinterpret_cast<OrvelEntryProc>(dlsym(handle, ORVEL_ENTRY_NAME));
}
}  // namespace

std::string defaultPluginPath() {
  if (const char* env = std::getenv("ORVEL_PLUGIN"); env != nullptr && *env != '\0') return env;
  std::error_code ec;
  return (std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "orvel.so").string();
}

LoadedPlugin loadPlugin(const std::string& path, std::string* error) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    if (error) *error = dlerror();
    return {};
  }
  OrvelEntryProc entry = entryOf(handle);
  if (entry == nullptr) {
    if (error) *error = path + " has no entry point " ORVEL_ENTRY_NAME;
    dlclose(handle);
    return {};
  }
  entry(handle, kProcessAttach, nullptr);
  LoadedPlugin plugin;
  plugin.handle = handle;
  return plugin;
}

void unloadPlugin(LoadedPlugin& plugin) {
  if (plugin.handle == nullptr) return;
  if (OrvelEntryProc entry = entryOf(plugin.handle)) entry(plugin.handle, kProcessDetach, nullptr);
  dlclose(plugin.handle);
  plugin.handle = nullptr;
}

int32_t callEntryPoint(const LoadedPlugin& plugin, void* instance, uint32_t reason,
                       void* reserved) {
  OrvelEntryProc entry = plugin.ok() ? entryOf(plugin.handle) : nullptr;
  return entry != nullptr ? entry(instance, reason, reserved) : 0;
}

}  // namespace standin
