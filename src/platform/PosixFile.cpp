/*
 * Gathers small POSIX helpers: choosing a private temp folder, path edits, positioned reads and
 * writes that retry on interruption, and the executable's own path. Writes first pass a refusal
 * hook that tests install to play a failing disk.
 */
#include "platform/PosixFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/PrivateFolder.h"

namespace {

// base/tarmola-<uid>.
std::string UserFolderIn(std::string base) {
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // The uid keeps each user's folder apart in a shared base such as /tmp.
  return base + "/tarmola-" + std::to_string(getuid());
}

}  // namespace

TTempFolderChoice ChooseProgramTempFolder() {
  TTempFolderChoice choice;
  std::vector<std::string> folders;
  if (const char* base = std::getenv("TMPDIR"); base && *base) folders.push_back(UserFolderIn(base));
  // The system folder is added unless it equals the $TMPDIR choice, so it is not tried twice.
  if (const std::string system = UserFolderIn(P_tmpdir); folders.empty() || folders[0] != system)
    folders.push_back(system);
  for (const std::string& folder : folders) {
    choice.Folder = PrivateFolder(folder);
    if (!choice.Folder.empty()) return choice;
    // Folders that cannot be made or are not private are listed for the caller's report.
    choice.Refused.push_back(folder);
  }
  // The session's own folder, which nobody else can reach, when every
  // shared one is missing or taken.
  choice.Folder = ProgramRuntimeFolder();
  return choice;
}

std::string ProgramTempFolder() { return ChooseProgramTempFolder().Folder; }

std::string ReplaceExtension(const std::string& path, const std::string& ext) {
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // A dot at the name's start or in a folder name is no extension: /a.b/c with .x gives /a.b/c.x,
  // and .rc gives .rc.x.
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
  // Some file systems cannot sync a folder and answer EINVAL, which is taken as success.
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
    // A read of 0 bytes is the end of the file; the loop stops with what it has.
    if (n <= 0) break;
    done += n;
  }
  return done;
}

namespace {

std::atomic<TWriteRefusal> gWriteRefusal{nullptr};

}  // namespace

void SetWriteRefusal(TWriteRefusal refusal) { gWriteRefusal.store(refusal); }

bool WriteAt(int handle, const void* buffer, long long count, long long offset, int* error) {
  if (error) *error = 0;
  // The hook is asked only for non-empty writes and sets errno as a real failure would.
  if (const TWriteRefusal refusal = gWriteRefusal.load(); refusal && count > 0)
    if (const int refused = refusal(handle); refused != 0) {
      if (error) *error = refused;
      errno = refused;
      return false;
    }
  long long done = 0;
  while (done < count) {
    const ssize_t n = pwrite(handle, static_cast<const char*>(buffer) + done, static_cast<std::size_t>(count - done),
                             static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes no bytes is reported as a full disk.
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
  // A result filling the whole buffer may be cut short, so it is treated as unknown.
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(n));
  return path;
}
