// The files one run writes: every `save` line's and the --out file. Each is
// checked before the script starts, written to its temporary file when its
// line runs (the --out file at the end), and only when the whole run has
// succeeded are they renamed over their targets, one after the other: a
// failed run writes none of them.
#pragma once

#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "standin/cli/file_io.h"
#include "standin/host.h"

namespace orvel_cli {

class OutputPlan {
 public:
  // Checks the `save` lines of a script before it runs; false with *error
  // set to "<scriptName>:<line>:<column>: <why the file cannot be written>".
  static bool checkScriptSaves(std::istream& script, const std::string& scriptName,
                               std::string* error);

  // Writes the host's drawing, as it stands now, to a new temporary file.
  bool write(const std::string& path, const standin::Host& host, std::string* error);
  // Renames every temporary file over its target, in order.
  bool commitAll(std::string* error);
  // The files not written, in order.
  std::vector<std::string> paths() const;

 private:
  std::vector<std::unique_ptr<OutputFile>> outputs_;
};

}  // namespace orvel_cli
