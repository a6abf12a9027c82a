// Loading orvel.dll as the host does: LoadLibraryA maps it, resolves its
// imports against this program (named dfx32.exe, exporting the host
// operations) and calls its entry point with process attach, where it
// registers; FreeLibrary calls it with process detach, where it withdraws.
//
// The four system calls are redirected after the load to the stand-in's
// versions (win32.cpp), which trace each call like a host
// operation: GetSystemTime answers from the stand-in's clock (tests set the
// date), the other three pass the call on to Windows itself.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "standin/host/host.h"
#include "standin/interface/module_entry.h"
#include "standin/interface/system.h"
#include "standin/host/loader.h"
#include "standin/operations/platform_port.h"
#include "standin/platform/mapped_image.h"
#include "standin/platform/windows_path.h"

namespace standin {
namespace {

std::string lastErrorText() {
  DWORD code = GetLastError();
  char text[512] = {};
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, text, sizeof text, nullptr);
  std::string message = "error " + std::to_string(code);
  if (n != 0) message += ": " + std::string(text, n);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return message;
}

// Points the module's import slot of dll!name at replacement. False when
// the module does not import that function.
bool redirectImport(HMODULE module, const char* dll, const char* name, void* replacement) {
  auto* base = reinterpret_cast<unsigned char*>(module);
  const IMAGE_NT_HEADERS32* nt = mappedImageHeaders(module);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (dir.VirtualAddress == 0) return false;
  for (auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
       desc->Name != 0; ++desc) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + desc->Name), dll) != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA32*>(
        base + (desc->OriginalFirstThunk ? desc->OriginalFirstThunk : desc->FirstThunk));
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + desc->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL32(names->u1.Ordinal)) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) != 0) continue;
      DWORD old = 0;
      if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old))
        return false;
      slots->u1.Function = reinterpret_cast<DWORD>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
      return true;
    }
  }
  return false;
}

// orvel.dll exports nothing: its entry point is the image's own, the one
// the loader of the operating system calls. The PE headers give its address
// (AddressOfEntryPoint, relative to the base); none when that is 0.
void* entryOfImage(HMODULE module) {
  auto* base = reinterpret_cast<unsigned char*>(module);
  DWORD entryRva = mappedImageHeaders(module)->OptionalHeader.AddressOfEntryPoint;
  return entryRva == 0 ? nullptr : base + entryRva;
}

}  // namespace

std::string defaultPluginPath() {
  if (const char* env = std::getenv("ORVEL_PLUGIN"); env != nullptr && *env != '\0')
    return hostPath(env);
  char exe[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string dir(exe, n);
  size_t slash = dir.find_last_of("\\/");
  dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
  return dir + "orvel.dll";
}

LoadedPlugin loadPlugin(const std::string& path, std::string* error) {
  // A bare name is a file of the current folder, as natively; LoadLibraryA
  // would search the tool's folder and the system's first, and take a
  // module of that name already loaded.
  std::string file = hostPath(path);
  if (file.find_first_of("\\:") == std::string::npos) file = ".\\" + file;
  if (Host* host = Host::current()) host->moduleCodeMayRun();  // its entry point
  HMODULE module = LoadLibraryA(file.c_str());
  if (module == nullptr) {
    // The entry point refused process attach: the system has detached and
    // unloaded the module.
    if (GetLastError() == ERROR_DLL_INIT_FAILED) {
      if (Host* host = Host::current()) {
        host->attachRefused();
        host->moduleUnloaded();
      }
    }
    if (error) *error = "LoadLibraryA(" + file + ") failed, " + lastErrorText();
    return {};
  }
  // GetSystemTime answers from the stand-in's clock; all four are traced.
  // A module that does not import one of them never calls it: any module
  // for this host loads, not only ours.
  for (const SystemCallImport& i : systemCallImports())
    redirectImport(module, i.dll, i.name, i.replacement);
  LoadedPlugin plugin;
  plugin.handle = module;
  plugin.entry = entryOfImage(module);
  return plugin;
}

void unloadPlugin(LoadedPlugin& plugin) {
  if (plugin.handle == nullptr) return;
  if (Host* host = Host::current()) host->moduleCodeMayRun();
  FreeLibrary(static_cast<HMODULE>(plugin.handle));
  plugin = LoadedPlugin{};
  if (Host* host = Host::current()) host->moduleUnloaded();
}

// It is called as the system calls it, stdcall with (instance, reason,
// reserved).
int32_t callEntryPoint(const LoadedPlugin& plugin, void* instance, uint32_t reason,
                       void* reserved) {
  if (!plugin.ok() || plugin.entry == nullptr) return 0;
  if (Host* host = Host::current()) host->moduleCodeMayRun();
  return reinterpret_cast<xp::EntryProc>(plugin.entry)(instance, reason, reserved);
}

std::vector<ImageRange> imageRanges(const LoadedPlugin& plugin) {
  if (!plugin.ok()) return {};
  return {{reinterpret_cast<uintptr_t>(plugin.handle), mappedImageEnd(plugin.handle)}};
}

}  // namespace standin
