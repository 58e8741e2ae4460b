#include "storage/ExeLayout.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "core/Messages.h"
#include "platform/LittleEndian.h"
#include "platform/PosixFile.h"
#include "storage/PFile.h"
#include "storage/WriterSupport.h"

namespace {

constexpr long long kPiece = 65536;
constexpr long long kAlign = 16384;

// Read with volatile so that no compiler folds the whole marker text into one
// constant: the program's own bytes must never hold it, or the scan of a
// packaged program would stop inside the program.
volatile char kMarkerStar = '*';

}  // namespace

std::string ExeMarkerText() {
  const std::string stars(4, kMarkerStar);
  return stars + " <<< " + "Brisolune 0200J0" + " >>> " + stars;
}

bool StartsAsElf(const void* first4) { return std::memcmp(first4, "\x7f" "ELF", 4) == 0; }

bool IsElfFile(const std::string& path) {
  if (path.empty()) return false;
  // A pipe named here must not hold the program until something writes
  // into it: it is no regular file and is refused below.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool elf = IsElfRegularFile(fd);
  close(fd);
  return elf;
}

bool IsElfRegularFile(int handle) {
  struct stat st;
  char magic[4] = {};
  return fstat(handle, &st) == 0 && S_ISREG(st.st_mode) && ReadAt(handle, magic, 4, 0) == 4 && StartsAsElf(magic);
}

bool CarriesAppendedBoard(const std::string& path) {
  if (path.empty()) return false;
  // Any path named at the start is asked: a pipe among them is refused
  // below, not waited on.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // The program itself is not read through: every start of a new board asks
  // this of the running program.
  const long long size = FileSizeOf(fd);
  const bool found = IsElfRegularFile(fd) && FindExeMarker(fd, size, ElfImageEnd(fd, size)) >= 0;
  close(fd);
  return found;
}

long long ElfImageEnd(int handle, long long fileSize) {
  constexpr int kHeaderSize = 64, kSegmentEntry = 56, kSectionEntry = 64;
  constexpr std::uint32_t kNoBits = 8;  // a section that takes no bytes of the file
  std::uint8_t header[kHeaderSize];
  if (fileSize < kHeaderSize || ReadAt(handle, header, kHeaderSize, 0) != kHeaderSize) return 0;
  if (!StartsAsElf(header) || header[4] != 2 || header[5] != 1) return 0;
  const std::uint64_t limit = static_cast<std::uint64_t>(fileSize);
  std::uint64_t end = kHeaderSize;
  // A table of count entries of entrySize bytes at offset, each handed to
  // take; false when it does not lie within the file.
  auto table = [&](std::uint64_t offset, std::uint32_t count, std::uint32_t entrySize, int least, auto take) {
    if (count == 0) return true;
    if (entrySize < static_cast<std::uint32_t>(least) || offset > limit) return false;
    const std::uint64_t bytes = std::uint64_t{count} * entrySize;
    if (bytes > limit - offset) return false;
    std::vector<std::uint8_t> entries(static_cast<std::size_t>(bytes));
    if (ReadAt(handle, entries.data(), static_cast<long long>(bytes), static_cast<long long>(offset)) !=
        static_cast<long long>(bytes))
      return false;
    end = std::max(end, offset + bytes);
    for (std::uint32_t i = 0; i < count; ++i)
      if (!take(entries.data() + std::size_t{i} * entrySize)) return false;
    return true;
  };
  // Contents of size bytes at offset, which must lie within the file.
  auto contents = [&](std::uint64_t offset, std::uint64_t size) {
    if (offset > limit || size > limit - offset) return false;
    end = std::max(end, offset + size);
    return true;
  };
  const std::uint32_t sectionCount = GetLe16(header + 0x3C);
  // Extended numbering keeps the count elsewhere: the file is read whole.
  if (sectionCount == 0 && GetLe64(header + 0x28) != 0) return 0;
  const bool known =
      table(GetLe64(header + 0x20), GetLe16(header + 0x38), GetLe16(header + 0x36), kSegmentEntry,
            [&](const std::uint8_t* e) { return contents(GetLe64(e + 0x08), GetLe64(e + 0x20)); }) &&
      table(GetLe64(header + 0x28), sectionCount, GetLe16(header + 0x3A), kSectionEntry,
            [&](const std::uint8_t* e) {
              return GetLe32(e + 0x04) == kNoBits || contents(GetLe64(e + 0x18), GetLe64(e + 0x20));
            });
  return known ? static_cast<long long>(end) : 0;
}

long long FindExeMarker(int handle, long long fileSize, long long from) {
  const std::string text = ExeMarkerText();
  const long long match = static_cast<long long>(text.size()) + 1;  // with its zero
  std::vector<char> piece(kPiece);
  // Pieces overlap by a marker's length, so a marker is found wherever it lies.
  for (long long offset = std::max(from, 0LL); offset + match <= fileSize; offset += kPiece - match + 1) {
    long long got = ReadAt(handle, piece.data(), kPiece, offset);
    if (got < match) return -1;
    const char* begin = piece.data();
    const char* end = begin + got;
    for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '*', end - p))) != nullptr; ++p) {
      if (end - p < match) break;
      if (std::memcmp(p, text.c_str(), static_cast<std::size_t>(match)) == 0) return offset + (p - begin);
    }
  }
  return -1;
}

void ReadExeState(int handle, long long marker, std::array<std::uint8_t, 24>& state) {
  state.fill(0);
  ReadAt(handle, state.data(), static_cast<long long>(state.size()), marker + kExeMarkerTextField);
}

int TPFile::SaveExe(const std::string& path, const std::string& program) {
  using namespace WriterSupport;
  TMessagePumpBlock blocked;
  SavePath = path;
  const std::string source = program.empty() ? ProgramFilePath() : program;
  int from = source.empty() ? -1 : open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) {
    ShowErrorMessage("EXEﾌｧｲﾙ作成が出来ません。\r" + source + "が見つかりません。");
    return 1;
  }
  Prepare();
  TFileBeside target = CreateFileBeside(path);
  if (target.Handle < 0) {
    ShowErrorMessage(CreateFailedMessage(path, errno));
    close(from);
    return 2;
  }
  auto fail = [&](int error) {
    ShowErrorMessage("書き込みエラーが発生しました。 \r" + path + "\r" + WriteErrorCause(error));
    close(from);
    FileM->DropPages(target.Handle, false);
    FileM->TakeReadError(target.Handle);
    FileM->ForgetHandle(target.Handle);
    DiscardFileBeside(target);
    return 2;
  };

  // A packaged board saving itself carries a board already: only the program
  // before its marker is copied, so that the new file holds the new board alone.
  const long long size = FileSizeOf(from);
  const long long marker = FindExeMarker(from, size);
  long long end = marker < 0 ? size : marker;
  std::vector<std::uint8_t> buffer(kCopyPiece);
  int error = 0;
  for (long long at = 0; at < end;) {
    long long n = std::min<long long>(end - at, kCopyPiece);
    if (ReadAt(from, buffer.data(), n, at, &error) != n) return fail(error != 0 ? error : EIO);
    if (!WriteAt(target.Handle, buffer.data(), n, at, &error)) return fail(error);
    at += n;
  }
  // The marker block never straddles a 16 KB boundary.
  std::uint8_t block[2 * kExeMarkerBlock] = {};
  long long blockAt = end;
  long long markerAt = end % kAlign + kExeMarkerBlock >= kAlign ? end + kExeMarkerBlock : end;
  const std::string text = ExeMarkerText();
  std::uint8_t* m = block + (markerAt - end);
  std::memcpy(m, text.data(), text.size());
  // The icon offset stays 0: the program's icon is not patched here.
  std::memcpy(m + kExeMarkerTextField + 4, ExeState.data() + 4, ExeState.size() - 4);
  const long long start = markerAt + kExeMarkerBlock;
  if (start >= std::numeric_limits<std::int32_t>::max() - kHeaderSize) return fail(EFBIG);
  if (!WriteAt(target.Handle, block, start - blockAt, blockAt, &error)) return fail(error);

  TNativeImage image;
  if (const int written = WriteNativeLayout(target.Handle, static_cast<std::int32_t>(start), image); written != 0)
    return fail(written == kTooLarge ? EFBIG : written);
  struct stat st;
  if (fstat(target.Handle, &st) == 0) fchmod(target.Handle, (st.st_mode & 07777) | ((st.st_mode & 0444) >> 2));
  if (!MoveIntoPlace(target)) return fail(errno);
  close(from);
  FileM->ForgetHandle(target.Handle);
  close(target.Handle);
  ReadOnly = 0;
  return 0;
}
