// The effects of a module's seeded runs, made live or read from a file that
// `orvel-host diff --record` wrote: what diff compares. A recording names
// the seed, the runs of each command and the drawing the runs started from
// (by a fingerprint of its contents), so that another build's module can be
// run the same way and compared with it run for run.
//
// The file is text, one item a line, "key<TAB>value", values escaped:
//   orvel-host effects 1
//   seed<TAB>1
//   runs<TAB>6
//   drawing<TAB>3f2a9c01d2e4b587
//   effect<TAB>FS2FS<TAB>3
//   script<TAB>FS2FS 4 7
//   entity 5 fillStyle<TAB>4 -> 7
//   ...
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standin/validator/run_effects.h"
#include "standin/drawing/drawing_file.h"
#include "standin/drawing/text_sink.h"

namespace standin::cli {

struct Recording {
  uint64_t seed = 0;
  int runs = 0;
  std::string drawing;  // the fingerprint of the drawing the runs started from
  // "load and unload" first, then "about" when there is one, then each
  // command's runs in the order registered.
  std::vector<RunEffect> effects;
  std::string source;  // the module's path, or the recording's file
  // Whether some run, or the loading, broke a host rule.
  bool broke() const;
};

// A fingerprint of a drawing's contents, the same in every build.
std::string drawingFingerprint(const DrawingFile& drawing);

// Loads the module once to see what it registered, then runs each command
// `runs` times in a fresh load, as the validator does. Recorded, or why not
// (with *error set): the module imports what the host lacks, or cannot be
// loaded.
enum class RecordResult { Recorded, ImportsMissing, CannotLoad };
RecordResult recordModule(const std::string& path, const DrawingFile& drawing, uint64_t seed,
                          int runs, Recording* out, std::string* error);

void writeRecording(const Recording& r, TextSink& out);

// Whether the file begins as a recording does (rather than as a module).
bool isRecordingFile(const std::string& path);
// False with *error "<path>:<line>:<column>: what" on a fault.
bool readRecording(const std::string& path, Recording* out, std::string* error);

}  // namespace standin::cli
