#include "platform/WindowMarker.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/PrivateFolder.h"

std::string WindowMarkerFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return ProgramRuntimeFolder();
  // Sessions started without a login manager (a bare X server, a remote
  // shell) have no runtime folder; the instances still have to find each
  // other, or cameras and the board family silently stop working.
  const char* temp = std::getenv("TMPDIR");
  const std::string base = temp && temp[0] == '/' ? temp : "/tmp";
  return PrivateFolder(base + "/tarmola-" + std::to_string(getuid()));
}

std::string WindowMarkerPath(const std::string& folder, unsigned id) {
  return folder + "/window-" + std::to_string(id) + ".lock";
}

bool CreateWindowMarker(TWindowMarker& marker, const std::string& tempFolder) {
  marker = {};
  const std::string folder = WindowMarkerFolder();
  if (folder.empty()) return false;
  const std::string path = WindowMarkerPath(folder, static_cast<unsigned>(getpid()));
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  // A marker left by a process of the same id that has gone holds its text.
  if (ftruncate(fd, 0) != 0 ||
      write(fd, tempFolder.data(), tempFolder.size()) != static_cast<ssize_t>(tempFolder.size())) {
    unlink(path.c_str());
    close(fd);
    return false;
  }
  marker.Path = path;
  marker.Handle = fd;
  return true;
}

void ReleaseWindowMarker(TWindowMarker& marker) {
  if (marker.Handle < 0) return;
  unlink(marker.Path.c_str());
  close(marker.Handle);
  marker = {};
}
