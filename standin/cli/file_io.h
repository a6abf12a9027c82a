// Files in and out. A drawing read is a regular file: a folder, a device or
// a pipe is refused. Output is written as git replaces a ref: to a fresh temporary file
// made exclusively in the target's folder, flushed and synced, then renamed
// over the target and the folder synced, so that the target is never seen
// half-written and nothing else is ever written through. A symbolic link is
// followed: the file it points to is replaced, the link is kept. An existing
// file keeps its permission bits. "-" is standard output.
//
// Every error reads "<path>: cannot be read: <reason>", "<path>: is a folder,
// not a drawing file" or "<path>: cannot be written: <reason>", the reason
// the system's own where it gave one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "standin/cli/text_sink.h"

namespace orvel_cli {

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

// Checks that `path` names a file that can be written: a name, not a folder
// or a device, in a folder that exists and can be written. Nothing is made.
bool checkOutputPath(const std::string& path, std::string* error);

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

 private:
  bool fail(const std::string& reason, std::string* error);
  // Standard output ("-"): the text goes to an anonymous temporary file of
  // the system's and is copied out at commit, so a failed run prints none
  // of it. The same in every build.
  bool beginStandardOutput(std::string* error);
  void writeStandardOutput(std::string_view piece);
  bool finishStandardOutput(std::string* error);
  bool commitStandardOutput(std::string* error);

  std::string path_;    // as the user gave it
  std::string target_;  // the file replaced: the path with its links followed
  std::string temporary_;
  std::FILE* stdoutCopy_ = nullptr;  // for "-"
  intptr_t handle_ = -1;             // the temporary file: a descriptor, or a Windows handle
  uint32_t mode_ = 0;                // permission bits to give the file
  std::string writeError_;           // the first failed write's reason
  bool committed_ = false;
};

}  // namespace orvel_cli
