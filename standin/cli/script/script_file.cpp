#include "standin/cli/script/script_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace orvel_cli {

bool openScript(const std::string& path, std::ifstream* file, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  if (ec) {
    *error = path + ": cannot be read as a script: " + ec.message();
    return false;
  }
  // A folder opens as a file on some systems and reads as nothing, and a
  // device may never end: neither is a script.
  if (fs::is_directory(status)) {
    *error = path + ": is a folder, not a script file";
    return false;
  }
  if (fs::is_character_file(status) || fs::is_block_file(status) || fs::is_socket(status)) {
    *error = path + ": is a device, not a script file";
    return false;
  }
  errno = 0;
  file->open(path, std::ios::binary);
  if (!*file) {
    *error = path + ": cannot be read as a script" +
             (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
    return false;
  }
  return true;
}

LineRead readScriptLine(std::istream& in, std::string* line) {
  line->clear();
  std::streambuf* buffer = in.rdbuf();
  bool any = false;
  while (true) {
    int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      if (!any) return LineRead::End;
      break;
    }
    any = true;
    if (c == '\n') break;
    // The script stops at such a line: nothing after it is read.
    if (line->size() == kMaxScriptLine) return LineRead::TooLong;
    line->push_back(static_cast<char>(c));
  }
  return LineRead::Line;
}

}  // namespace orvel_cli
