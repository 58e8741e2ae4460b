/*
 * Opens the file read-write without blocking, then tries a shared advisory lock without waiting;
 * only a conflicting lock (EWOULDBLOCK) or ETXTBSY from open reports InUse, other lock errors
 * count as Free.
 */
#include "platform/FileShare.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

TFileShare CheckFileShare(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno == ETXTBSY ? TFileShare::InUse : TFileShare::Unopenable;
  TFileShare result = TFileShare::Free;
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0) result = errno == EWOULDBLOCK ? TFileShare::InUse : TFileShare::Free;
  else ::flock(fd, LOCK_UN);
  ::close(fd);
  return result;
}
