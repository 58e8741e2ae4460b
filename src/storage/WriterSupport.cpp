/*
 * Turns errno values into one-line Japanese save messages, tests whether another holder has an
 * exclusive flock on a file, and copies byte ranges between descriptors with copy_file_range. It
 * also collects a pending read error from a container's two files and sizes a directory whose
 * streams are each one extent. The two message builders both end with WriteErrorCause's line after
 * a '\r', so every save message gives the cause last.
 */
#include "storage/WriterSupport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace WriterSupport {

// Any errno not listed here, 0 included, gets the default line about another application holding
// the file.
std::string WriteErrorCause(int error) {
  switch (error) {
    case ENOSPC:
      return "ディスクの空き容量が足りません。";
    case EDQUOT:
      return "ディスクの使用量が上限に達しました。";
    case EFBIG:
      return "ﾌｧｲﾙが大きすぎます。";
    case EACCES:
    case EPERM:
      return "書き込みが許可されていません。";
    case EROFS:
      return "読み込み専用のﾃﾞｨｽｸです。";
    case EIO:
    case ENODATA:
      return "ﾃﾞｨｽｸの読み書きに失敗しました。";
    case ENOENT:
    case ENOTDIR:
      return "ﾌｫﾙﾀﾞが見つかりません。";
    default:
      return "別のｱﾌﾟﾘｹｰｼｮﾝが開いてないか確認下さい。";
  }
}

std::string WriteFailedMessage(const std::string& name, int error) {
  return "ﾌｧｲﾙ " + name + " への書き込みが出来ません。\r" + WriteErrorCause(error);
}

std::string CreateFailedMessage(const std::string& path, int error) {
  const std::size_t slash = path.rfind('/');
  // Examples: "a.bin" gives folder "." and name "a.bin"; "/a.bin" gives "/" and "a.bin";
  // "/x/y/a.bin" gives "/x/y" and "a.bin".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return "ﾌｫﾙﾀﾞ " + folder + " に ﾌｧｲﾙ " + name + " を保存出来ません。\r" + WriteErrorCause(error);
}

bool HeldByAnother(const std::string& path) {
  // A file that is missing or cannot be opened for reading counts as not held.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Only EWOULDBLOCK, meaning a conflicting lock is held elsewhere, counts as held; any other
  // failure does not. When the lock is taken, close drops it again.
  bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

long long KernelCopy(int from, std::int64_t fromOffset, int to, std::int64_t toOffset, std::int64_t count, int& error) {
  error = 0;
  // copy_file_range advances in and out itself, so each pass after a short copy continues where
  // the last one stopped.
  loff_t in = fromOffset, out = toOffset;
  long long done = 0;
  while (done < count) {
    const ssize_t n = copy_file_range(from, &in, to, &out, static_cast<std::size_t>(count - done), 0);
    if (n > 0) {
      done += n;
      continue;
    }
    // Zero means the source has ended: the count so far is answered.
    if (n == 0) break;
    if (errno == EINTR) continue;
    // Files on different file systems, or kinds of file the call does not
    // take: nothing was copied by this call, the caller's buffer does it.
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF) {
      // A partial copy made before the kernel refuses is answered as a count with error still 0,
      // not as -1.
      if (done > 0) return done;
      return -1;
    }
    error = errno;
    return -1;
  }
  return done;
}

int SourceReadError(const TPFile& file) {
  int error = 0;
  for (int handle : {file.BackingHandle, file.TempHandle}) {
    if (handle < 0) continue;
    // Both handles are asked even after an error is found; the first nonzero one, backing before
    // temp, is answered.
    if (const int e = FileM->TakeReadError(handle); e != 0 && error == 0) error = e;
  }
  return error;
}

std::int64_t OneExtentDirectorySize(const std::vector<const std::string*>& names) {
  // Four bytes plus the name's length and 16 for each stream: the names "a" and "bc" give 4 + 17 +
  // 18 = 39.
  std::int64_t size = 4;
  for (const std::string* name : names) size += static_cast<std::int64_t>(name->size()) + 16;
  return size;
}

}  // namespace WriterSupport
