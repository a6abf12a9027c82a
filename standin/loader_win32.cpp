// Loading orvel.dll as the host does: LoadLibraryA maps it, resolves its
// imports against this program (named dfx32.exe, exporting the host
// operations) and calls its entry point with process attach, where it
// registers; FreeLibrary calls it with process detach, where it withdraws.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "standin/loader.h"

namespace standin {
namespace {

// Paths from the build (ORVEL_PLUGIN) are Unix paths when the program runs
// under Wine; Wine maps the Unix root to drive Z:.
std::string windowsPath(std::string path) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::string lastErrorText() {
  DWORD code = GetLastError();
  char text[512] = {};
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                           sizeof text, nullptr);
  std::string message = "error " + std::to_string(code);
  if (n != 0) message += ": " + std::string(text, n);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return message;
}

}  // namespace

std::string defaultPluginPath() {
  if (const char* env = std::getenv("ORVEL_PLUGIN"); env != nullptr && *env != '\0') return windowsPath(env);
  char exe[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string dir(exe, n);
  size_t slash = dir.find_last_of("\\/");
  dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
  return dir + "orvel.dll";
}

LoadedPlugin loadPlugin(const std::string& path, std::string* error) {
  HMODULE module = LoadLibraryA(windowsPath(path).c_str());
  if (module == nullptr) {
    if (error) *error = "LoadLibraryA(" + windowsPath(path) + ") failed, " + lastErrorText();
    return {};
  }
  LoadedPlugin plugin;
  plugin.handle = module;
  return plugin;
}

void unloadPlugin(LoadedPlugin& plugin) {
  if (plugin.handle != nullptr) FreeLibrary(static_cast<HMODULE>(plugin.handle));
  plugin.handle = nullptr;
}

}  // namespace standin
