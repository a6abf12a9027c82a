// Loading the plug-in as a shared object: dlopen, then its entry point with
// process attach; unloading calls it with process detach, then dlclose.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "standin/host/host.h"
#include "standin/interface/module_entry.h"
#include "standin/host/loader.h"

namespace standin {

namespace {
xp::EntryProc entryOf(void* handle) {
  return reinterpret_cast<xp::EntryProc>(dlsym(handle, xp::kEntryExportName));
}
}  // namespace

std::string defaultPluginPath() {
  if (const char* env = std::getenv("ORVEL_PLUGIN"); env != nullptr && *env != '\0') return env;
  std::error_code ec;
  return (std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "orvel.so").string();
}

LoadedPlugin loadPlugin(const std::string& path, std::string* error) {
  // A name without a slash is a file of the current folder, as on a command
  // line; dlopen would search the library path for it instead.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  if (Host* host = Host::current()) host->moduleCodeMayRun();  // its initialisers, its entry
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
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
  // As the Windows loader does: a refused attach is detached and unloaded,
  // and the load fails.
  if (entry(handle, xp::kProcessAttach, nullptr) == 0) {
    if (Host* host = Host::current()) host->attachRefused();
    entry(handle, xp::kProcessDetach, nullptr);
    dlclose(handle);
    if (Host* host = Host::current()) host->moduleUnloaded();
    if (error) *error = path + ": its entry point refused process attach (returned 0)";
    return {};
  }
  LoadedPlugin plugin;
  plugin.handle = handle;
  plugin.entry = reinterpret_cast<void*>(entry);
  return plugin;
}

void unloadPlugin(LoadedPlugin& plugin) {
  if (plugin.handle == nullptr) return;
  if (Host* host = Host::current()) host->moduleCodeMayRun();
  if (auto entry = reinterpret_cast<xp::EntryProc>(plugin.entry))
    entry(plugin.handle, xp::kProcessDetach, nullptr);
  dlclose(plugin.handle);
  plugin = LoadedPlugin{};
  if (Host* host = Host::current()) host->moduleUnloaded();
}

int32_t callEntryPoint(const LoadedPlugin& plugin, void* instance, uint32_t reason,
                       void* reserved) {
  auto entry = plugin.ok() ? reinterpret_cast<xp::EntryProc>(plugin.entry) : nullptr;
  if (Host* host = Host::current()) host->moduleCodeMayRun();
  return entry != nullptr ? entry(instance, reason, reserved) : 0;
}

std::vector<ImageRange> imageRanges(const LoadedPlugin& plugin) {
  struct Search {
    ElfW(Addr) base;
    std::vector<ImageRange> ranges;
  } search{0, {}};
  link_map* map = nullptr;
  if (!plugin.ok() || dlinfo(plugin.handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
    return {};
  search.base = map->l_addr;
  // The image's own program headers: the first object loaded at its base.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        if (info->dlpi_addr != s->base || !s->ranges.empty()) return 0;
        for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_LOAD || (ph.p_flags & PF_R) == 0) continue;
          uintptr_t begin = info->dlpi_addr + ph.p_vaddr;
          s->ranges.push_back({begin, begin + ph.p_memsz});
        }
        return s->ranges.empty() ? 0 : 1;
      },
      &search);
  return search.ranges;
}

}  // namespace standin
