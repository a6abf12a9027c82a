// The files one run writes: every `save` line's and the --out file. Each is
// checked before the script starts, written to its temporary file when its
// line runs (the --out file at the end), and only when the whole run has
// succeeded are they renamed over their targets, one after the other: a
// failed run writes none of them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "standin/drawing/file_io.h"
#include "standin/host/host.h"
#include "standin/script/script_file.h"

namespace standin::cli {

class OutputPlan {
 public:
  // Checks the files a script's `save` lines name (ScriptAhead::saves) before it
  // runs, and counts those to standard output; false with *error set to
  // "<scriptName>:<line>:<column>: <why the file cannot be written>" for
  // the first that cannot be written.
  static bool checkSaves(const std::vector<PlannedSave>& saves, const std::string& scriptName,
                         size_t* toStandardOutput, std::string* error);
  // Whether a save may go to standard output: not when the report is there.
  void setStandardOutputFree(bool free) { standardOutputFree_ = free; }

  // Writes the host's drawing, as it stands now, to a new temporary file.
  bool write(const std::string& path, const standin::Host& host, std::string* error);
  // Puts every file in place: first those copied out (standard output, a
  // device), which may fail on a closed pipe or a full disk, then the
  // renames in order, with the signals held.
  bool commitAll(std::string* error);
  // The files not written, in order.
  std::vector<std::string> paths() const;
  // How many drawings write() has taken so far.
  size_t writes() const { return writes_; }

 private:
  std::vector<std::unique_ptr<OutputFile>> outputs_;
  size_t writes_ = 0;
  bool standardOutputFree_ = true;
};

// "wrote FILE (N entities)": what a person at a terminal is told of each
// file put in place.
std::string wroteLine(const std::string& path, size_t entities);

}  // namespace standin::cli
