#include "standin/cli/file_io.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace orvel_cli {

bool readWholeFile(const std::string& path, std::string* text, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot be read";
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  *text = buffer.str();
  return true;
}

bool writeFileAtomically(const std::string& path, const std::string& text, std::string* error) {
  std::string temporary = path + ".orvel-tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      *error = path + ": cannot be written";
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    *error = path + ": cannot be written (" + ec.message() + ")";
    return false;
  }
  return true;
}

}  // namespace orvel_cli
