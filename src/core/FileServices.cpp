/*
 * Provides low-level file helpers. It reads little-endian typed values from a POSIX descriptor,
 * where handle -1 reads as zeros. It reads a length-prefixed text record and converts it from
 * Shift-JIS or UTF-16LE to UTF-8. It also copies streams and files, compares paths and shortens
 * paths for display. Reads go through ReadSome and writes through WriteAll, which retry after
 * EINTR and loop over short transfers. CopyFileWithProgress writes a uniquely named temporary file
 * beside the target through CreateBeside, syncs it, and renames it over the target. It removes the
 * temporary file on each failure path after its creation.
 */
#include "core/FileServices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/Messages.h"
#include "platform/Iconv.h"
#include "platform/LittleEndian.h"
#include "platform/UserFolders.h"

namespace {

// 256 KiB per read and per write.
constexpr size_t kCopyBlock = 262144;
constexpr uint32_t kUtf16Flag = 0x8000;
constexpr uint32_t kMaxShiftJisLength = 65536;

bool WriteAll(int handle, const char* data, size_t count) {
  while (count > 0) {
    const ssize_t written = ::write(handle, data, count);
    if (written < 0) {
      // A signal interruption is retried rather than reported.
      if (errno == EINTR) continue;
      return false;
    }
    // A zero-byte write counts as failure, so the loop cannot spin forever.
    if (written == 0) return false;
    data += written;
    count -= static_cast<size_t>(written);
  }
  return true;
}

// Reads until count bytes, the end of the file or an error; -1 only when an
// error came before any byte.
ssize_t ReadSome(int handle, char* data, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(handle, data + done, count - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      // Bytes already read before the error are still reported.
      return done > 0 ? static_cast<ssize_t>(done) : -1;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

// Only ASCII letters are folded; bytes of multibyte UTF-8 pass through unchanged.
std::string LowerAscii(std::string text) {
  for (char& ch : text)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return text;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // "a/b/c" gives "a/b", "/a" gives "/", and a bare name gives ".".
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A name beside the target that no one else uses; the file is created with the
// usual permissions (umask applies).
int CreateBeside(const std::string& target, std::string& tempPath) {
  // The process id plus this shared counter give each call and each process a different name.
  static std::atomic<unsigned> counter{0};
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // For example, "dir/pic.png" becomes "dir/.pic.png.<pid>.<n>.part".
    tempPath = folder + "." + name + "." + std::to_string(::getpid()) + "." +
               std::to_string(counter++) + ".part";
    const int handle = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // O_EXCL never reuses an existing file. Only a name collision tries again; any other error
    // returns -1 at once, and so do 100 collisions.
    if (handle >= 0 || errno != EEXIST) return handle;
  }
  return -1;
}

}  // namespace

int ReadFromHandleOrZero(int handle, void* buffer, int count) {
  if (count <= 0) return 0;
  if (handle == -1) {
    std::memset(buffer, 0, static_cast<size_t>(count));
    return count;
  }
  const ssize_t got = ReadSome(handle, static_cast<char*>(buffer), static_cast<size_t>(count));
  // An error before any byte counts as 0 bytes read.
  return got < 0 ? 0 : static_cast<int>(got);
}

int ReadInt32FromHandle(int handle, int32_t& value) {
  uint8_t bytes[4] = {};
  const int got = ReadFromHandleOrZero(handle, bytes, 4);
  value = static_cast<int32_t>(GetLe32(bytes));
  return got;
}

int ReadFloatFromHandle(int handle, float& value) {
  uint8_t bytes[4] = {};
  const int got = ReadFromHandleOrZero(handle, bytes, 4);
  // bit_cast reinterprets the stored bits with no numeric conversion.
  value = std::bit_cast<float>(GetLe32(bytes));
  return got;
}

int ReadDoubleFromHandle(int handle, double& value) {
  uint8_t bytes[8] = {};
  const int got = ReadFromHandleOrZero(handle, bytes, 8);
  value = std::bit_cast<double>(GetLe64(bytes));
  return got;
}

int ReadByteFromHandle(int handle, uint8_t& value) {
  value = 0;
  return ReadFromHandleOrZero(handle, &value, 1);
}

int ReadStringFromHandle(int handle, std::string& text) {
  text.clear();
  int32_t stored = 0;
  // With fewer than four length bytes there is no text.
  if (ReadInt32FromHandle(handle, stored) != 4) return 0;
  const uint32_t length = static_cast<uint32_t>(stored);
  const bool utf16 = (length & kUtf16Flag) != 0;
  // For UTF-16 the count is in bytes, at most 32767.
  uint32_t count = utf16 ? (length & 0x7FFF) : length;
  if (!utf16 && (count < 1 || count > kMaxShiftJisLength)) return 0;
  // A UTF-16 record of length 0 gives an empty text.
  if (count == 0) return 0;
  // count is at most 65536, so the buffer is bounded whatever the file says.
  std::vector<char> bytes(count);
  const int got = ReadFromHandleOrZero(handle, bytes.data(), static_cast<int>(count));
  if (got != static_cast<int>(count)) return 0;
  text = ConvertToUtf8(utf16 ? TTextEncoding::Utf16Le : TTextEncoding::ShiftJis, bytes.data(), count);
  return got;
}

bool CopyCFileToHandle(std::FILE* file, int handle) {
  std::vector<char> block(kCopyBlock);
  for (;;) {
    const size_t got = std::fread(block.data(), 1, block.size(), file);
    if (got == 0) break;
    if (!WriteAll(handle, block.data(), got)) return false;
    // A short block means end of file or an error; ferror below tells the two apart.
    if (got < block.size()) break;
  }
  return std::ferror(file) == 0;
}

bool CopyFileWithProgress(const std::string& source, const std::string& target) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  // A size of 1 avoids division by zero when no window is shown and for empty files.
  int64_t size = 1;
  if (IsProgressShown()) {
    struct stat info {};
    if (::fstat(in, &info) == 0 && info.st_size > 0) size = info.st_size;
  }
  std::string tempPath;
  const int out = CreateBeside(target, tempPath);
  if (out < 0) {
    ::close(in);
    return false;
  }
  // Every failure after the temporary file exists closes both descriptors and deletes the
  // temporary file.
  auto fail = [&] {
    ::close(in);
    ::close(out);
    ::unlink(tempPath.c_str());
    return false;
  };
  std::vector<char> block(kCopyBlock);
  int64_t done = 0;
  for (;;) {
    const ssize_t got = ReadSome(in, block.data(), block.size());
    if (got < 0) return fail();
    if (got == 0) break;
    // 64-bit, and kept within 0..100: without a shown window size is 1.
    const int64_t percent = std::clamp<int64_t>(done * 100 / size, 0, 100);
    UpdateProgress("ﾌｧｲﾙ複写中", static_cast<int>(percent));
    if (!WriteAll(out, block.data(), static_cast<size_t>(got))) return fail();
    done += got;
  }
  // The data reaches the disk before the target name points at it.
  if (::fsync(out) != 0) return fail();
  ::close(in);
  // Errors from close also fail the copy, since close can report a failed write.
  if (::close(out) != 0 || ::rename(tempPath.c_str(), target.c_str()) != 0) {
    ::unlink(tempPath.c_str());
    return false;
  }
  // Make the rename itself durable; a failure here no longer loses data.
  const int folder = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

bool IsSameFilePath(const std::string& path1, const std::string& path2) {
  if (path1.empty() || path2.empty()) return false;
  // Identical strings match without touching the file system, even when no such file exists.
  if (path1 == path2) return true;
  struct stat a {}, b {};
  // If either path cannot be stat'ed, the paths count as different.
  if (::stat(path1.c_str(), &a) != 0 || ::stat(path2.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string StripUserFolderPrefix(const std::string& path) {
  // The prefix is the folder that contains the documents folder. FolderOf never returns an empty
  // string, so back() has a character to read.
  std::string prefix = FolderOf(UserDocumentsFolder());
  if (prefix.back() != '/') prefix += '/';
  prefix = LowerAscii(prefix);
  // The comparison ignores ASCII case, but the result keeps the path's own case. For example,
  // "/Home/u/Pics/a.png" with prefix "/home/u/" gives "Pics/a.png".
  if (LowerAscii(path).rfind(prefix, 0) == 0) return path.substr(prefix.size());
  return path;
}
