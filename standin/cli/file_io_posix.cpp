// Files in and out on POSIX systems: mkstemp, fsync, rename.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "standin/cli/file_io.h"
#include "standin/cli/file_io_platform.h"

namespace orvel_cli {

namespace {

std::string reason() { return std::strerror(errno); }

// Gives a folder that system calls take as it stands: "a.json" gives ".", "/a.json" gives "/", and
// "out/a.json" gives "out".
std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path ends at once its symbolic links are followed; the links
// need not lead to an existing file.
bool followLinks(const std::string& path, std::string* target, std::string* why) {
  std::string p = path;
  // A cycle would never end by itself, so the 40th link read ends the walk with ELOOP.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    // A failed lstat also ends the walk with success: a name that does not exist yet is a valid
    // output, and checkTarget reports other errors.
    if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *target = p;
      return true;
    }
    char link[PATH_MAX];
    ssize_t n = readlink(p.c_str(), link, sizeof link - 1);
    if (n < 0) {
      *why = reason();
      return false;
    }
    // readlink adds no terminating zero, so the length comes from n.
    std::string to(link, static_cast<size_t>(n));
    // A relative link counts from the folder that holds it: "out/latest" pointing to "v2.json"
    // becomes "out/v2.json".
    p = to[0] == '/' ? to : folderOf(p) + "/" + to;
  }
  *why = std::strerror(ELOOP);
  return false;
}

// Checks the target of an output; sets *mode to the permission bits it is to
// have.
bool checkTarget(const std::string& target, uint32_t* mode, std::string* why) {
  struct stat st;
  if (stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      *why = "it is a folder";
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      *why = "it is a device, a pipe or a socket, not a regular file";
      return false;
    }
    *mode = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    *why = reason();
    return false;
  } else {
    // The mask can only be read by setting it, so it is put back at once. With a mask of 022 a new
    // file gets 0644.
    mode_t mask = umask(0);
    umask(mask);
    *mode = 0666 & ~mask;
  }
  // Making the temporary file and renaming it change the folder, so its write and search
  // permissions count here, not the old file's own.
  std::string folder = folderOf(target);
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    *why = reason();
    return false;
  }
  return true;
}

}  // namespace

// An empty result means writable, since `why` is set only on the paths that return false.
std::string whyNotWritable(const std::string& path) {
  std::string target, why;
  uint32_t mode = 0;
  if (followLinks(path, &target, &why)) checkTarget(target, &mode, &why);
  return why;
}

InputFile::~InputFile() {
  if (fd_ >= 0) close(fd_);
}

bool InputFile::open(const std::string& path, std::string* error) {
  // Not blocking, so that a pipe without a writer is refused, not waited on.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  const char* refused = nullptr;
  if (fd_ < 0 || fstat(fd_, &st) != 0) {
    *error = path + ": cannot be read: " + reason();
    return false;
  }
  if (S_ISDIR(st.st_mode))
    refused = "a folder";
  else if (!S_ISREG(st.st_mode))
    refused = "a device, a pipe or a socket";
  if (refused) {
    *error = path + ": is " + refused + ", not a drawing file";
    return false;
  }
  // Non-blocking mode served the open alone and is dropped for the reads.
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  return true;
}

bool OutputFile::begin(const std::string& path, std::string* error) {
  path_ = path;
  if (path == "-") return beginStandardOutput(error);
  std::string why;
  if (!checkOutputPath(path, error)) return false;
  if (!followLinks(path, &target_, &why) || !checkTarget(target_, &mode_, &why))
    return fail(why, error);
  // The temporary file shares the target's folder because rename cannot cross file systems:
  // "out/a.json" gives "out/.a.json." and six characters that mkstemp fills in.
  std::string name = folderOf(target_) + "/." + baseOf(target_) + ".XXXXXX";
  int fd = mkstemp(name.data());
  if (fd < 0) return fail(reason(), error);
  // Noted only once the file exists, so discard() never unlinks a name this run did not make.
  temporary_ = name;
  handle_ = fd;
  // mkstemp creates the file with mode 0600, so the bits from checkTarget must be set explicitly.
  if (fchmod(fd, static_cast<mode_t>(mode_)) != 0) return fail(reason(), error);
  return true;
}

void OutputFile::write(std::string_view piece) {
  // After the first failure later pieces are dropped, and finishWriting() reports the stored
  // reason.
  if (!writeError_.empty()) return;
  if (stdoutCopy_) return writeStandardOutput(piece);
  while (!piece.empty()) {
    ssize_t n = ::write(static_cast<int>(handle_), piece.data(), piece.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      writeError_ = n < 0 ? reason() : std::strerror(EIO);
      return;
    }
    // A write may take only part of the piece; the loop goes on with the rest.
    piece.remove_prefix(static_cast<size_t>(n));
  }
}

bool OutputFile::finishWriting(std::string* error) {
  if (!writeError_.empty()) return fail(writeError_, error);
  if (stdoutCopy_) return finishStandardOutput(error);
  int fd = static_cast<int>(handle_);
  // Given up before the close, so that discard() cannot close the same descriptor number a second
  // time.
  handle_ = -1;
  if (fsync(fd) != 0) {
    // Kept before close, which may overwrite errno.
    std::string why = reason();
    close(fd);
    return fail(why, error);
  }
  if (close(fd) != 0) return fail(reason(), error);
  return true;
}

bool OutputFile::commit(std::string* error) {
  if (stdoutCopy_) return commitStandardOutput(error);
  if (rename(temporary_.c_str(), target_.c_str()) != 0) return fail(reason(), error);
  // From here the target is replaced and the temporary name is gone, so discard() has nothing to
  // unlink, even when the folder sync below fails.
  committed_ = true;
  temporary_.clear();
  // The rename itself is on disk only once the folder is.
  int folder = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0 || fsync(folder) != 0) {
    std::string why = reason();
    if (folder >= 0) close(folder);
    *error = path_ + ": written, but its folder could not be synced: " + why;
    return false;
  }
  close(folder);
  return true;
}

// Each resource is reset once released, so a repeated call does nothing.
void OutputFile::discard() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
  handle_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
  if (stdoutCopy_) std::fclose(stdoutCopy_);
  stdoutCopy_ = nullptr;
}

}  // namespace orvel_cli
