/*
 * Creates or reuses a folder only when it belongs to this user and has no group or other
 * permission bits.
 */
#include "platform/PrivateFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

std::string PrivateFolder(const std::string& folder) {
  if (folder.empty()) return {};
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st;
  // lstat, not stat, so a symbolic link in the folder's place is not a directory and is refused.
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return {};
  if ((st.st_mode & 077) != 0) return {};
  return folder;
}

std::string ProgramRuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || runtime[0] != '/') return {};
  return PrivateFolder(std::string(runtime) + "/tarmola");
}
