/*
 * Moves files into the user's trash using the freedesktop layout: an info record per item in info,
 * and the item itself in files. MoveToTrash uses the home trash, or a .Trash-uid folder at the top
 * of the item's own file system when the home trash is on another device. It reserves a free name
 * by creating the record exclusively, then moves the item with RenameNoReplace, which never
 * overwrites. TouchFile sets a path's times to now.
 */
#include "platform/Trash.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/UriList.h"

namespace fs = std::filesystem;

namespace {

std::string HomeTrash() {
  // XDG_DATA_HOME is used only when it is an absolute path; otherwise the trash goes under HOME's
  // .local/share. An unset HOME gives a path from the root.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') return std::string(data) + "/Trash";
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.local/share/Trash";
}

// The mount point that holds the path: the highest folder on its device.
std::string TopDirectory(const std::string& path, dev_t device) {
  fs::path top = fs::path(path).parent_path();
  // Climbs while the parent folder is on the same device and stops when stat fails or the device
  // changes. For example, /mnt/usb/a/b on a mount at /mnt/usb gives /mnt/usb.
  while (top.has_parent_path() && top != top.root_path()) {
    struct stat st {};
    if (::stat(top.parent_path().c_str(), &st) != 0 || st.st_dev != device) break;
    top = top.parent_path();
  }
  return top.string();
}

bool EnsureFolder(const std::string& path) {
  std::error_code error;
  fs::create_directories(path, error);
  // Answers whether the folder exists afterwards, so a folder that already existed counts as
  // success.
  return fs::is_directory(path, error);
}

std::string LocalTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// Retries after an interrupting signal and continues after short writes; a write of zero bytes
// counts as failure.
bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool MoveToTrash(const std::string& given, std::string& error) {
  std::error_code fsError;
  // The normalized absolute path is stored in the record, and the top-folder walk climbs its
  // parents.
  const std::string path = fs::absolute(given, fsError).lexically_normal().string();
  struct stat source {};
  // Uses lstat, so a symbolic link is trashed itself rather than its target. ENOENT is reported
  // when errno is zero.
  if (fsError || ::lstat(path.c_str(), &source) != 0) {
    error = std::strerror(errno ? errno : ENOENT);
    return false;
  }
  std::string trash = HomeTrash();
  if (!EnsureFolder(trash + "/files") || !EnsureFolder(trash + "/info")) {
    error = "ゴミ箱 " + trash + " を作れません。";
    return false;
  }
  struct stat trashStat {};
  if (::stat(trash.c_str(), &trashStat) != 0 || trashStat.st_dev != source.st_dev) {
    // A rename cannot cross file systems: the trash of the path's own one.
    trash = TopDirectory(path, source.st_dev) + "/.Trash-" + std::to_string(::getuid());
    if (!EnsureFolder(trash + "/files") || !EnsureFolder(trash + "/info")) {
      error = "ゴミ箱 " + trash + " を作れません。";
      return false;
    }
    ::chmod(trash.c_str(), 0700);
  }
  const fs::path name = fs::path(path).filename();
  const std::string stem = name.stem().string(), ext = name.extension().string();
  // Names are tried as name, then stem.1.ext, stem.2.ext and so on; for example, notes.txt, then
  // notes.1.txt. After 9999 the move gives up with EEXIST.
  for (int n = 0; n < 10000; ++n) {
    const std::string candidate = n == 0 ? name.string() : stem + "." + std::to_string(n) + ext;
    const std::string info = trash + "/info/" + candidate + ".trashinfo";
    // The record is made exclusively: it reserves the name in files/ too.
    const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      error = std::strerror(errno);
      return false;
    }
    // The record is written and synced before the move, so an item never sits in files without its
    // record.
    const std::string record =
        "[Trash Info]\nPath=" + PercentEncodePath(path) + "\nDeletionDate=" + LocalTimeText() + "\n";
    const bool written = WriteAll(fd, record) && ::fsync(fd) == 0;
    ::close(fd);
    const std::string target = trash + "/files/" + candidate;
    if (written && RenameNoReplace(path, target)) return true;
    // The error code comes from the failed rename, while a failed write is reported as EIO. The
    // record is removed either way, and if the name is already taken in files, the next candidate
    // is tried.
    const int why = written ? errno : EIO;
    ::unlink(info.c_str());
    if (why == EEXIST) continue;
    error = std::strerror(why);
    return false;
  }
  error = std::strerror(EEXIST);
  return false;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  // RENAME_NOREPLACE fails with EEXIST when the target exists. Only EINVAL or ENOSYS, which mean
  // the flag is not supported, lead to the fallback.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link fails when the name is
  // taken, and the old name goes only once the new one stands.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

// A null times argument sets the access and modification times to now. The file must already
// exist, since nothing is created.
bool TouchFile(const std::string& path) { return ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0) == 0; }
