/*
 * Writes files by creating a locked temporary beside the target, filling it, syncing it and
 * renaming it over the target in one step. Temporaries carry the creator's process id, so later
 * saves remove those left by processes that no longer run. Also reads whole regular files within a
 * size limit.
 */
#include "platform/SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/CloseAside.h"
#include "platform/PosixFile.h"

namespace {

// Temporary names are the target + this mark + pid + "-" + six letters filled in by mkostemp.
constexpr char kMark[] = ".~tarmola-";
constexpr std::size_t kUniqueLetters = 6;

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RealPathOf(const std::string& path) {
  std::string real = path;
  // A path that cannot be resolved, such as one not yet created, is used as given.
  if (char* resolved = ::realpath(path.c_str(), nullptr)) {
    real = resolved;
    std::free(resolved);
  }
  return real;
}

bool IsUniqueLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The owner's process id when entry is a new file of a save of target
// (target + mark + pid + "-" + six letters), else 0.
pid_t OwnerOf(const std::string& entry, const std::string& target) {
  const std::string prefix = target + kMark;
  if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) return 0;
  std::size_t i = prefix.size();
  long long pid = 0;
  const std::size_t digits = i;
  while (i < entry.size() && entry[i] >= '0' && entry[i] <= '9' && i - digits < 10) pid = pid * 10 + (entry[i++] - '0');
  if (i == digits || i >= entry.size() || entry[i] != '-') return 0;
  ++i;
  // Exactly six letters must follow the dash, matching mkostemp's XXXXXX.
  if (entry.size() - i != kUniqueLetters) return 0;
  for (; i < entry.size(); ++i)
    if (!IsUniqueLetter(entry[i])) return 0;
  return pid > 0 && pid <= 0x7FFFFFFF ? static_cast<pid_t>(pid) : 0;
}

// EPERM means the process exists under another user, so only ESRCH counts as gone.
bool ProcessRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

}  // namespace

int RemoveStaleFilesBeside(const std::string& path) {
  if (path.empty()) return 0;
  const std::string real = RealPathOf(path);
  const std::string folder = FolderOf(real);
  const std::string target = NameOf(real);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    const pid_t owner = OwnerOf(name, target);
    // This process's own temporaries and those of running processes are left alone.
    if (owner == 0 || owner == ::getpid() || ProcessRuns(owner)) continue;
    const std::string stale = folder + "/" + name;
    // O_NOFOLLOW refuses a link under the temporary's name; O_NONBLOCK keeps a FIFO from blocking
    // the open.
    const int fd = ::open(stale.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    // A process of the same number on another machine sharing the folder
    // still holds its lock.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(stale.c_str()) == 0)
      ++removed;
    ::close(fd);
  }
  ::closedir(dir);
  return removed;
}

TFileBeside CreateFileBeside(const std::string& path) {
  TFileBeside file;
  file.FinalPath = RealPathOf(path);
  // A file this user may not write is kept: renaming over it would replace
  // what its owner write-protected.
  if (::access(file.FinalPath.c_str(), F_OK) == 0 && ::access(file.FinalPath.c_str(), W_OK) != 0) {
    errno = EACCES;
    return file;
  }
  // Stale temporaries are cleared before a new one is made, so those of crashed saves do not pile
  // up.
  RemoveStaleFilesBeside(file.FinalPath);
  file.TempPath = file.FinalPath + kMark + std::to_string(::getpid()) + "-XXXXXX";
  file.Handle = ::mkostemp(file.TempPath.data(), O_CLOEXEC);
  if (file.Handle < 0) return file;
  // The lock marks the temporary as live for RemoveStaleFilesBeside in other processes.
  if (::flock(file.Handle, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    DiscardFileBeside(file);
    errno = error;
    return file;
  }
  struct stat old {};
  // umask can only be read by setting it, so it is set to 0 and restored at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(file.Handle, ::stat(file.FinalPath.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~mask));
  return file;
}

bool MoveIntoPlace(const TFileBeside& file) {
  // The data must be on disk before the rename, or a crash could leave the target name on an empty
  // file.
  if (::fsync(file.Handle) != 0) return false;
  // Held across the rename, the old file's blocks are freed at its last
  // close, off the saver's thread, instead of inside the rename. A path
  // handle opens nothing: a device or pipe at the target is not touched.
  const int old = ::open(file.FinalPath.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (::rename(file.TempPath.c_str(), file.FinalPath.c_str()) != 0) {
    const int error = errno;
    if (old >= 0) ::close(old);
    errno = error;
    return false;
  }
  // Syncing the folder makes the rename durable; its failure does not undo the save.
  SyncFolderOf(file.FinalPath);
  CloseAside(old);
  return true;
}

void DiscardFileBeside(TFileBeside& file) {
  if (file.Handle < 0) return;
  // errno is kept so callers see the error that made them discard, not one from unlink or close.
  const int error = errno;
  ::unlink(file.TempPath.c_str());
  ::close(file.Handle);
  file.Handle = -1;
  errno = error;
}

bool WriteFileSafely(const std::string& path, std::span<const uint8_t> bytes) {
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  TFileBeside file = CreateFileBeside(path);
  if (file.Handle < 0) return false;
  // The new file takes the old one's permissions; a new one the usual ones.
  if (WriteAll(file.Handle, bytes.data(), bytes.size()) && MoveIntoPlace(file)) {
    if (::close(file.Handle) == 0) return true;
    return false;
  }
  DiscardFileBeside(file);
  return false;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, int64_t maxBytes) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  // Only regular files no larger than maxBytes are read; the size comes from fstat before
  // allocation.
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= maxBytes;
  if (ok) {
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    // A file that shrank while being read fails, and bytes are emptied.
    ok = done == static_cast<size_t>(info.st_size);
  }
  ::close(fd);
  if (!ok) bytes.clear();
  return ok;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}
