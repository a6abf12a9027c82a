// Files in and out. A drawing read is a regular file: a folder, a device or
// a pipe is refused. Output is written to a fresh temporary file in the
// target's folder (where the system has them, one without a name until it
// is complete, so that a crash leaves nothing behind), flushed and synced,
// then renamed over the target and the folder synced, so that the target is
// never seen half-written and nothing else is ever written through. A
// symbolic link is followed: the file it points to is replaced, the link is
// kept. An existing file keeps its permission bits, and its owner and group
// where the process may set them. "-" is standard output; a character
// device that is no terminal (/dev/null) is a sink, written directly at the
// end. The script being run is never an output.
//
// Every error reads "<path>: cannot be read: <reason>", "<path>: is a folder,
// not a drawing file" or "<path>: cannot be written: <reason>", the reason
// the system's own where it gave one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "standin/drawing/text_sink.h"

namespace standin::cli {

class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();
  bool open(const std::string& path, std::string* error);
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// Reads standard input to its end; false with *error ("<stdin>: why").
bool readStandardInput(std::string* text, std::string* error);

// Checks that `path` names a file that can be written: a name, not a folder
// or a device, in a folder that exists and can be written. Nothing is made.
bool checkOutputPath(const std::string& path, std::string* error);

// The file (by its descriptor) that no output may replace: the script read.
void protectFromOutput(int fd);

// One output of a run, from its temporary file to its rename.
class OutputFile : public TextSink {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() override;  // an output not committed leaves no trace

  const std::string& path() const { return path_; }
  // Makes the temporary file (for "-", one of the system's).
  bool begin(const std::string& path, std::string* error);
  void write(std::string_view piece) override;
  // Flushes and syncs the temporary file: true when every byte is on disk.
  bool finishWriting(std::string* error);
  // Renames the temporary file over the target and syncs the folder (for
  // "-", copies it to standard output).
  bool commit(std::string* error);
  void discard();
  // Whether commit copies the text out (standard output, a device) rather
  // than renaming a file.
  bool copiedOut() const { return stdoutCopy_ != nullptr; }
  // Whether commit put the file in place (also when what follows failed).
  bool committed() const { return committed_; }

 private:
  bool fail(const std::string& reason, std::string* error);
  // Standard output ("-") or a device: the text goes to an anonymous
  // temporary file of the system's and is copied out at commit, so a failed
  // run prints none of it. The same in every build; `device` empty for
  // standard output.
  bool beginStandardOutput(std::string* error, const std::string& device = "");
  void writeStandardOutput(std::string_view piece);
  bool finishStandardOutput(std::string* error);
  bool commitStandardOutput(std::string* error);

  std::string path_;    // as the user gave it
  std::string target_;  // the file replaced: the path with its links followed
  std::string temporary_;
  std::FILE* stdoutCopy_ = nullptr;  // for "-" and devices
  std::string device_;               // the device written at commit; empty for "-"
  bool unnamed_ = false;             // the temporary file has no name until commit
  intptr_t handle_ = -1;             // the temporary file: a descriptor, or a Windows handle
  uint32_t mode_ = 0;                // permission bits to give the file
  std::string writeError_;           // the first failed write's reason
  bool committed_ = false;
};

}  // namespace standin::cli
