/*
 * Makes, sweeps and removes per-instance temporary folders, each owned by whoever holds an
 * exclusive flock on the owner.lock inside it. MakeInstanceFolder hands back the open lock
 * descriptor, which must stay open for the instance's life and be passed to RemoveInstanceFolder;
 * SweepInstanceFolders deletes only stale folders whose lock nobody holds.
 */
#include "platform/InstanceFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kPrefix = "instance-";
constexpr const char* kLockName = "/owner.lock";
constexpr std::time_t kDay = 24 * 60 * 60;

// Whether a live instance holds the folder's lock.
bool IsHeld(const std::string& folder) {
  const int fd = open((folder + kLockName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  // Failing to get the lock means another descriptor holds it; a lock this probe does get is
  // released by close.
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
  close(fd);
  return held;
}

}  // namespace

std::string MakeInstanceFolder(const std::string& base, int& lockHandle) {
  lockHandle = -1;
  if (base.empty()) return {};
  std::string pattern = base + "/" + kPrefix + "XXXXXX";
  if (!mkdtemp(pattern.data())) return {};
  const int fd = open((pattern + kLockName).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  // On any failure the fresh folder is removed, so no unlocked folder is left behind.
  if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (fd >= 0) close(fd);
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return {};
  }
  lockHandle = fd;
  return pattern;
}

void SweepInstanceFolders(const std::string& base, std::time_t now) {
  if (base.empty()) return;
  std::error_code ec;
  std::filesystem::directory_iterator it(base, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(kPrefix, 0) != 0) continue;
    const std::string folder = it->path().string();
    struct stat st;
    // lstat rather than stat, so a symlink named like a folder is skipped.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) continue;
    const std::time_t age = now - st.st_mtime;
    // An mtime three hours old gives age 10800, under kDay, so the folder stays.
    if (age < kDay && age > -kDay) continue;
    if (IsHeld(folder)) continue;
    std::error_code removeError;
    std::filesystem::remove_all(folder, removeError);
  }
}

void RemoveInstanceFolder(const std::string& folder, int& lockHandle) {
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  if (lockHandle >= 0) close(lockHandle);
  lockHandle = -1;
}
