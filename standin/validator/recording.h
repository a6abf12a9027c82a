// The effects of a module's seeded runs, made live or read from a file that
// `orvel-host diff --record` wrote: what diff compares. A recording names
// the seed, the runs of each command and the drawing the runs started from
// (by a fingerprint of its contents), so that another build's module can be
// run the same way and compared with it run for run.
//
// The file is JSON, its texts written as a drawing file's are (json_text.h)
// and read back through the same located reader, so that a fault is named
// as file:line:column:
//   {
//     "format": "orvel-effects/2",
//     "seed": 3,
//     "runs": 6,
//     "drawing": "79db75df38f5d169",
//     "effects": [
//       {
//         "command": "FS2FS",
//         "run": 1,
//         "script": ["host records move", "FS2FS 5 5"],
//         "items": {
//           "entity 5 fillStyle": "4 -> 7",
//           "call 1": "ReqData(FS2FS request 1 \"From Fill Style [dialog]: \")"
//         },
//         "broken": [{"rule": "OneExitCall", "text": "OneExitCall: the handler made more than one"}]
//       }
//     ]
//   }
// "format" comes first, so that a recording of another version is refused
// by it; the text form of earlier builds ("orvel-host effects 1") is refused
// as such.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "standin/validator/run_effects.h"
#include "standin/drawing/drawing_file.h"
#include "standin/drawing/text_sink.h"

namespace standin::cli {

// The tag a recording opens with.
constexpr std::string_view kRecordingFormat = "orvel-effects/2";
// The most runs of each command a recording is made with.
constexpr int kMostRuns = 100000;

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
  bool operator==(const Recording&) const = default;
};

// A fingerprint of a drawing's contents, the same in every build: this many
// lower-case hex digits.
constexpr size_t kFingerprintLength = 16;
std::string drawingFingerprint(const DrawingFile& drawing);

// Loads the module once to see what it registered, then runs each command
// `runs` times in a fresh load, as the validator does. Recorded, or why not
// (with *error set): the module imports what the host lacks, or cannot be
// loaded.
enum class RecordResult { Recorded, ImportsMissing, CannotLoad };
RecordResult recordModule(const std::string& path, const DrawingFile& drawing, uint64_t seed,
                          int runs, Recording* out, std::string* error);

void writeRecording(const Recording& r, TextSink& out);

// Whether the file begins as a recording does, JSON or the old text form
// (rather than as a module).
bool isRecordingFile(const std::string& path);
// False with *error "<path>:<line>:<column>: what" on a fault, or
// "<path>: cannot be read: why". Any file ends so: sizes and depth are
// bounded.
bool readRecording(const std::string& path, Recording* out, std::string* error);
// The same for a text in memory, named `fileName` in the messages.
bool readRecordingText(std::string_view text, const std::string& fileName, Recording* out,
                       std::string* error);

}  // namespace standin::cli
