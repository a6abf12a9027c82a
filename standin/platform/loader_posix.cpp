// Loading the plug-in as a shared object: dlopen, then its entry point with
// process attach; unloading calls it with process detach, then dlclose.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "standin/interface/entry.h"
#include "standin/loader.h"

namespace standin {

namespace {
// Looked up by name at each use, so a loaded plug-in needs to carry only its handle; null when the
// export is absent.
xp::EntryProc entryOf(void* handle) {
  return reinterpret_cast<xp::EntryProc>(dlsym(handle, xp::kEntryExportName));
}
}  // namespace

std::string defaultPluginPath() {
  // A variable set to nothing counts as unset.
  if (const char* env = std::getenv("ORVEL_PLUGIN"); env != nullptr && *env != '\0') return env;
  std::error_code ec;
  // A program at /opt/t/run gives /opt/t/orvel.so. If the link cannot be read, ec takes the error
  // and the bare orvel.so remains, which dlopen seeks on its library search path.
  return (std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "orvel.so").string();
}

LoadedPlugin loadPlugin(const std::string& path, std::string* error) {
  // RTLD_NOW makes an unresolved symbol fail here, not at a later call into the plug-in.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    if (error) *error = dlerror();
    return {};
  }
  xp::EntryProc entry = entryOf(handle);
  if (entry == nullptr) {
    if (error) *error = path + " has no entry point " + xp::kEntryExportName;
    dlclose(handle);
    return {};
  }
  entry(handle, xp::kProcessAttach, nullptr);
  LoadedPlugin plugin;
  plugin.handle = handle;
  return plugin;
}

void unloadPlugin(LoadedPlugin& plugin) {
  if (plugin.handle == nullptr) return;
  // Detach comes before dlclose, which may unmap the code it runs.
  if (xp::EntryProc entry = entryOf(plugin.handle))
    entry(plugin.handle, xp::kProcessDetach, nullptr);
  dlclose(plugin.handle);
  // Makes a second unload do nothing.
  plugin.handle = nullptr;
}

int32_t callEntryPoint(const LoadedPlugin& plugin, void* instance, uint32_t reason,
                       void* reserved) {
  // Without a plug-in or an entry point the answer is 0, which an entry point may also return
  // itself.
  xp::EntryProc entry = plugin.ok() ? entryOf(plugin.handle) : nullptr;
  return entry != nullptr ? entry(instance, reason, reserved) : 0;
}

}  // namespace standin
