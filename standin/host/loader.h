// Loading the plug-in the way the host does. On Windows: LoadLibraryA, and
// the operating system calls the DLL's entry point. Elsewhere: the shared
// object is opened and its entry point called with the same reasons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

struct LoadedPlugin {
  void* handle = nullptr;  // the module handle (the instance handed to the entry point)
  // Its entry point, found once as it is loaded: the image does not change
  // while it stays loaded (0 when it has none).
  void* entry = nullptr;
  bool ok() const { return handle != nullptr; }
};

// The plug-in built beside the running program (orvel.dll or orvel.so), or
// the path in ORVEL_PLUGIN when that is set.
std::string defaultPluginPath();

// Loads and attaches; the plug-in registers with the current Host.
LoadedPlugin loadPlugin(const std::string& path, std::string* error = nullptr);
// Detaches and unloads; the plug-in withdraws its commands.
void unloadPlugin(LoadedPlugin& plugin);

// Calls the loaded plug-in's entry point once more, with any instance,
// reason and reserved value, and returns what it returned. Loading and
// unloading already make the calls the host's process makes; this is for
// the reasons and answers they never produce. 0 when the module has no
// entry point.
int32_t callEntryPoint(const LoadedPlugin& plugin, void* instance, uint32_t reason, void* reserved);

// The address ranges at which the loaded image can be read: natively its
// readable segments, under Windows the whole image as mapped. A reader of
// what the module hands over (its registration block, say) reads nothing
// outside them. Empty when the plug-in is not loaded.
struct ImageRange {
  uintptr_t begin = 0;
  uintptr_t end = 0;  // one past the last byte
};
std::vector<ImageRange> imageRanges(const LoadedPlugin& plugin);

}  // namespace standin
