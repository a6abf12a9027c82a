// Files in and out in the Windows build: a temporary file made with
// CREATE_NEW, flushed, and moved over the target with MoveFileExA (replace,
// write through). Windows keeps no permission bits to carry over, and the
// tool follows no links here.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "standin/drawing/file_io.h"
#include "standin/drawing/file_io_platform.h"

namespace standin::cli {

namespace {

// Messages from the system end in a full stop and a line break, which are trimmed so that the text
// fits inside a longer sentence: code 5, "Access is denied.\r\n", becomes "Access is denied". A
// code without a message leaves the string empty and is shown by number instead.
std::string systemReason(DWORD code) {
  char text[512];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, text, sizeof text, nullptr);
  std::string s(text, n);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.'))
    s.pop_back();
  return s.empty() ? "error " + std::to_string(code) : s;
}
std::string lastReason() { return systemReason(GetLastError()); }

std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  // A separator at the very start is the root itself, so "\a.json" gives "\" and not an empty
  // name.
  if (slash == 0) return path.substr(0, 1);
  return path.substr(0, slash);
}

// A folder, a device or a missing folder, told apart by the C library.
bool checkTarget(const std::string& target, std::string* why) {
  struct _stat st;
  if (_stat(target.c_str(), &st) == 0) {
    if (st.st_mode & _S_IFDIR) {
      *why = "it is a folder";
      return false;
    }
    if (!(st.st_mode & _S_IFREG)) {
      *why = "it is a device, not a regular file";
      return false;
    }
  }
  // A target that does not exist yet is no error, but its folder must be there. Both cases, new
  // file and existing regular file, come through here.
  std::string folder = folderOf(target);
  if (_stat(folder.c_str(), &st) != 0) {
    *why = std::strerror(errno);
    return false;
  }
  if (!(st.st_mode & _S_IFDIR)) {
    *why = std::strerror(ENOTDIR);
    return false;
  }
  return true;
}

}  // namespace

std::string whyNotWritable(const std::string& path) {
  std::string why;
  // The result can be dropped: checkTarget fills `why` on each path that returns false and leaves
  // it empty otherwise.
  checkTarget(path, &why);
  return why;
}

// Windows has no inode numbers at hand; the script is not guarded there.
void protectFromOutput(int) {}

InputFile::~InputFile() {
  if (fd_ >= 0) _close(fd_);
}

bool InputFile::open(const std::string& path, std::string* error) {
  struct _stat st;
  // A failed _stat is not reported here, since _open below fails in its turn and gives the reason.
  if (_stat(path.c_str(), &st) == 0) {
    const char* refused = nullptr;
    if (st.st_mode & _S_IFDIR)
      refused = "a folder";
    else if (!(st.st_mode & _S_IFREG))
      refused = "a device";
    if (refused) {
      *error = path + ": is " + refused + ", not a drawing file";
      return false;
    }
  }
  // Binary, because text mode would turn CR LF into LF and end at a Ctrl-Z, and byte offsets would
  // no longer match the file.
  fd_ = _open(path.c_str(), _O_RDONLY | _O_BINARY);
  if (fd_ < 0) {
    *error = path + ": cannot be read: " + std::strerror(errno);
    return false;
  }
  return true;
}

bool OutputFile::begin(const std::string& path, std::string* error) {
  path_ = path;
  if (path == "-") return beginStandardOutput(error);
  if (!checkOutputPath(path, error)) return false;
  target_ = path;
  // Shared by all outputs of the process, so two of them never try the same name. Process 4120
  // writing plan.json first tries "plan.json.4120-1.tmp", in the target's own folder.
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = path + "." + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(++counter) + ".tmp";
    // CREATE_NEW fails on an existing name, so another file is never overwritten; the share mode
    // of 0 keeps others from opening this one meanwhile.
    HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      // Set only once the file has been created, so that discard deletes nothing this output did
      // not make.
      temporary_ = name;
      handle_ = reinterpret_cast<intptr_t>(h);
      return true;
    }
    // Only a taken name is worth another try with the next number; other errors end the loop at
    // once.
    if (GetLastError() != ERROR_FILE_EXISTS) return fail(lastReason(), error);
  }
  return fail(systemReason(ERROR_FILE_EXISTS), error);
}

void OutputFile::write(std::string_view piece) {
  // The first error is kept and later pieces are dropped; finishWriting reports it.
  if (!writeError_.empty()) return;
  if (stdoutCopy_) return writeStandardOutput(piece);
  HANDLE h = reinterpret_cast<HANDLE>(handle_);
  while (!piece.empty()) {
    DWORD n = 0;
    // Writing nothing counts as a failure, or the loop would never end.
    if (!WriteFile(h, piece.data(), static_cast<DWORD>(piece.size()), &n, nullptr) || n == 0) {
      writeError_ = lastReason();
      return;
    }
    piece.remove_prefix(n);
  }
}

bool OutputFile::finishWriting(std::string* error) {
  if (!writeError_.empty()) return fail(writeError_, error);
  if (stdoutCopy_) return finishStandardOutput(error);
  HANDLE h = reinterpret_cast<HANDLE>(handle_);
  // Given up before either CloseHandle below, so that discard cannot close the same handle twice.
  handle_ = -1;
  if (!FlushFileBuffers(h)) {
    // Read before CloseHandle, which may change the last error.
    std::string why = lastReason();
    CloseHandle(h);
    return fail(why, error);
  }
  if (!CloseHandle(h)) return fail(lastReason(), error);
  return true;
}

bool OutputFile::commit(std::string* error) {
  if (stdoutCopy_) return commitStandardOutput(error);
  // Needs the handle closed by finishWriting first, as it was opened without sharing.
  if (!MoveFileExA(temporary_.c_str(), target_.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return fail(lastReason(), error);
  committed_ = true;
  // The temporary name is gone after the move, which leaves discard nothing to delete.
  temporary_.clear();
  return true;
}

void OutputFile::discard() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
  if (!temporary_.empty()) DeleteFileA(temporary_.c_str());
  temporary_.clear();
  if (stdoutCopy_) std::fclose(stdoutCopy_);
  stdoutCopy_ = nullptr;
}

}  // namespace standin::cli
