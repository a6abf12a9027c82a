// Files in and out on POSIX systems: O_TMPFILE and linkat (else mkstemp),
// fsync, rename.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "standin/drawing/file_io.h"
#include "standin/drawing/file_io_platform.h"
#include "standin/drawing/interrupts.h"

namespace standin::cli {

namespace {

std::string reason() { return std::strerror(errno); }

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
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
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
    std::string to(link, static_cast<size_t>(n));
    p = to[0] == '/' ? to : folderOf(p) + "/" + to;
  }
  *why = std::strerror(ELOOP);
  return false;
}

// The script being run, which no output may replace.
dev_t protectedDevice = 0;
ino_t protectedInode = 0;
bool isProtected = false;

struct TargetFacts {
  uint32_t mode = 0;  // permission bits to give the file
  bool exists = false;
  uid_t owner = 0;
  gid_t group = 0;
  bool device = false;  // a sink written directly
};

// Checks the target of an output and tells what it is to keep.
bool checkTarget(const std::string& target, TargetFacts* facts, std::string* why) {
  struct stat st;
  if (stat(target.c_str(), &st) == 0) {
    if (isProtected && st.st_dev == protectedDevice && st.st_ino == protectedInode) {
      *why = "it is the script being run";
      return false;
    }
    if (S_ISDIR(st.st_mode)) {
      *why = "it is a folder";
      return false;
    }
    if (S_ISCHR(st.st_mode)) {
      // A sink such as /dev/null; a terminal would get the drawing amid the report.
      int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      bool terminal = fd >= 0 && isatty(fd);
      if (fd < 0) {
        *why = reason();
        return false;
      }
      close(fd);
      if (terminal) {
        *why = "it is a terminal: give - for standard output";
        return false;
      }
      facts->device = true;
      return true;
    }
    if (!S_ISREG(st.st_mode)) {
      *why = "it is a device, a pipe or a socket, not a regular file";
      return false;
    }
    facts->exists = true;
    facts->mode = st.st_mode & 07777;
    facts->owner = st.st_uid;
    facts->group = st.st_gid;
  } else if (errno != ENOENT) {
    *why = reason();
    return false;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    facts->mode = 0666 & ~mask;
  }
  std::string folder = folderOf(target);
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    *why = reason();
    return false;
  }
  return true;
}

// A file of `folder` without a name, where the file system makes them.
int unnamedFile(const std::string& folder) {
#ifdef O_TMPFILE
  return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
#else
  (void)folder;
  errno = EOPNOTSUPP;
  return -1;
#endif
}

}  // namespace

std::string whyNotWritable(const std::string& path) {
  std::string target, why;
  TargetFacts facts;
  if (followLinks(path, &target, &why)) checkTarget(target, &facts, &why);
  return why;
}

void protectFromOutput(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
  protectedDevice = st.st_dev;
  protectedInode = st.st_ino;
  isProtected = true;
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
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  return true;
}

bool OutputFile::begin(const std::string& path, std::string* error) {
  path_ = path;
  if (path == "-") return beginStandardOutput(error);
  std::string why;
  TargetFacts facts;
  if (!checkOutputPath(path, error)) return false;
  if (!followLinks(path, &target_, &why) || !checkTarget(target_, &facts, &why))
    return fail(why, error);
  if (facts.device) return beginStandardOutput(error, target_);
  mode_ = facts.mode;
  int fd = unnamedFile(folderOf(target_));
  if (fd >= 0) {
    unnamed_ = true;
  } else {
    std::string name = folderOf(target_) + "/." + baseOf(target_) + ".XXXXXX";
    fd = mkstemp(name.data());
    if (fd < 0) return fail(reason(), error);
    temporary_ = name;
    addTemporaryFile(temporary_);  // removed by a signal's handler, should one come
  }
  handle_ = fd;
  // The owner and group first: changing them may clear the set-id bits.
  if (facts.exists && fchown(fd, facts.owner, facts.group) != 0 && errno != EPERM)
    return fail(reason(), error);
  if (fchmod(fd, static_cast<mode_t>(mode_)) != 0) return fail(reason(), error);
  return true;
}

void OutputFile::write(std::string_view piece) {
  if (!writeError_.empty()) return;
  if (stdoutCopy_) return writeStandardOutput(piece);
  while (!piece.empty()) {
    ssize_t n = ::write(static_cast<int>(handle_), piece.data(), piece.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      writeError_ = n < 0 ? reason() : std::strerror(EIO);
      return;
    }
    piece.remove_prefix(static_cast<size_t>(n));
  }
}

bool OutputFile::finishWriting(std::string* error) {
  if (!writeError_.empty()) return fail(writeError_, error);
  if (stdoutCopy_) return finishStandardOutput(error);
  int fd = static_cast<int>(handle_);
  if (fsync(fd) != 0) return fail(reason(), error);
  // A file without a name stays open until it gets one at commit.
  if (unnamed_) return true;
  handle_ = -1;
  if (close(fd) != 0) return fail(reason(), error);
  return true;
}

bool OutputFile::commit(std::string* error) {
  if (stdoutCopy_) return commitStandardOutput(error);
  if (unnamed_) {
    // Named beside the target, then renamed over it: a link cannot replace.
    std::string fdPath = "/proc/self/fd/" + std::to_string(handle_);
    for (int attempt = 0; temporary_.empty(); ++attempt) {
      static unsigned counter = 0;
      std::string name = folderOf(target_) + "/." + baseOf(target_) + "." +
                         std::to_string(getpid()) + "-" + std::to_string(++counter);
      addTemporaryFile(name);
      if (linkat(AT_FDCWD, fdPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temporary_ = name;
        break;
      }
      std::string why = reason();
      bool taken = errno == EEXIST;
      removeTemporaryFile(name);
      if (!taken || attempt == 100) return fail(why, error);
    }
    close(static_cast<int>(handle_));
    handle_ = -1;
  }
  if (rename(temporary_.c_str(), target_.c_str()) != 0) return fail(reason(), error);
  committed_ = true;
  removeTemporaryFile(temporary_);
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

void OutputFile::discard() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
  handle_ = -1;
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    removeTemporaryFile(temporary_);
  }
  temporary_.clear();
  if (stdoutCopy_) std::fclose(stdoutCopy_);
  stdoutCopy_ = nullptr;
}

}  // namespace standin::cli
