#include "storage/WriterSupport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/PosixFile.h"

namespace WriterSupport {

std::string WriteFailedMessage(const std::string& name) {
  return "ﾌｧｲﾙ " + name + " への書き込みが出来ません。\r別のｱﾌﾟﾘｹｰｼｮﾝが開いてないか確認下さい。";
}

bool HeldByAnother(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

TFileBeside CreateFileBeside(const std::string& path) {
  TFileBeside file;
  file.FinalPath = path;
  if (char* real = realpath(path.c_str(), nullptr)) {
    file.FinalPath = real;
    std::free(real);
  }
  file.TempPath = file.FinalPath + ".XXXXXX";
  file.Handle = mkostemp(file.TempPath.data(), O_CLOEXEC);
  if (file.Handle < 0) return file;
  struct stat old;
  mode_t mask = umask(0);
  umask(mask);
  fchmod(file.Handle, stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~mask));
  return file;
}

bool MoveIntoPlace(const TFileBeside& file) {
  if (fsync(file.Handle) != 0 || rename(file.TempPath.c_str(), file.FinalPath.c_str()) != 0) return false;
  SyncFolderOf(file.FinalPath);
  return true;
}

bool SourceReadFailed(const TPFile& file) {
  bool failed = false;
  if (file.BackingHandle >= 0 && FileM->TakeFileError(file.BackingHandle) != 0) failed = true;
  if (file.TempHandle >= 0 && FileM->TakeFileError(file.TempHandle) != 0) failed = true;
  return failed;
}

}  // namespace WriterSupport
