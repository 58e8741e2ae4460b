#include "platform/PosixFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// base/tarmola-<uid>, made when missing; empty when it cannot be had.
std::string PrivateFolderIn(std::string base) {
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::string folder = base + "/tarmola-" + std::to_string(getuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  return folder;
}

std::string TempBaseFromEnvironment() {
  const char* base = std::getenv("TMPDIR");
  return base ? base : "";
}

}  // namespace

std::string ProgramTempFolder() {
  const std::string base = TempBaseFromEnvironment();
  if (!base.empty())
    if (std::string folder = PrivateFolderIn(base); !folder.empty()) return folder;
  return PrivateFolderIn(P_tmpdir);
}

std::string UnusableTempBase() {
  const std::string base = TempBaseFromEnvironment();
  return !base.empty() && PrivateFolderIn(base).empty() ? base : std::string();
}

std::string ReplaceExtension(const std::string& path, const std::string& ext) {
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  if (dot == std::string::npos || dot <= nameStart) return path + ext;
  return path.substr(0, dot) + ext;
}

bool IsFileOfHandle(const std::string& path, int handle) {
  if (handle < 0 || path.empty()) return false;
  struct stat a, b;
  if (stat(path.c_str(), &a) != 0 || fstat(handle, &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool SyncFolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0 || errno == EINVAL;
  close(fd);
  return ok;
}

long long ReadAt(int handle, void* buffer, long long count, long long offset, int* error) {
  if (error) *error = 0;
  long long done = 0;
  while (done < count) {
    const ssize_t n = pread(handle, static_cast<char*>(buffer) + done, static_cast<std::size_t>(count - done),
                            static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && error) *error = errno;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

bool WriteAt(int handle, const void* buffer, long long count, long long offset, int* error) {
  if (error) *error = 0;
  long long done = 0;
  while (done < count) {
    const ssize_t n = pwrite(handle, static_cast<const char*>(buffer) + done, static_cast<std::size_t>(count - done),
                             static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (error) *error = n < 0 ? errno : ENOSPC;
      return false;
    }
    done += n;
  }
  return true;
}

long long FileSizeOf(int handle) {
  struct stat st;
  if (handle < 0 || fstat(handle, &st) != 0) return -1;
  return st.st_size;
}

std::string ProgramFilePath() {
  std::string path(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(n));
  return path;
}
