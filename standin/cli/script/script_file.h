// Where a script's lines come from: a file, or standard input. A folder or
// a device is refused before anything runs, and a line is read only up to
// a bound, so that no input can make the tool hang on a device or run out
// of memory on one endless line.
#pragma once

#include <cstddef>
#include <fstream>
#include <istream>
#include <string>

namespace orvel_cli {

// The longest script line, in bytes, its line end not counted.
constexpr size_t kMaxScriptLine = 64 * 1024;

// Opens the script at `path` ("-" is standard input, and needs no opening);
// false with *error ("PATH: why") when it is no file that can be read.
bool openScript(const std::string& path, std::ifstream* file, std::string* error);

enum class LineRead { Line, End, TooLong };
// Reads one line without its "\n"; at a line over kMaxScriptLine it stops
// reading and says so.
LineRead readScriptLine(std::istream& in, std::string* line);

}  // namespace orvel_cli
