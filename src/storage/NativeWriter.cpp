// The writers of the native layout: a whole new file (SaveNative), a memory
// image (SaveToStream) and the rewrite of only the changed blocks of the
// container's own file (SaveInPlace).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <set>

#include "core/Messages.h"
#include "platform/PosixFile.h"
#include "storage/ContainerFormat.h"
#include "storage/FileM.h"
#include "storage/JpegLayout.h"
#include "storage/MemoryStream.h"
#include "storage/PFile.h"
#include "storage/VFile.h"
#include "storage/WriterSupport.h"

using namespace ContainerFormat;

using namespace WriterSupport;

namespace {

constexpr std::int64_t kMaxOffset = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kBlock = TPFile::kBlockSize;
constexpr std::int32_t kTrailerSize = JpegLayout::kTrailerSize;
// Bytes of a new file handed to the disk at a time while the rest is still
// being written: small enough that a save of a few megabytes overlaps its
// copy with the disk's writing, large enough to keep the calls few.
constexpr std::int64_t kWriteBehind = 4 << 20;

// Copies a stream to target at offset, never through the cache, and
// answers 0 or the errno of a failed write or kernel copy. Bytes the cache
// still holds to write are read from it; a run the cache holds nothing of
// to write goes file to file inside the kernel when its bytes lie alike in
// the pages of both files. Between pages that lie apart the kernel copies
// more slowly than a read and a write through a buffer, which then carries
// the run, as it does when the kernel cannot copy between these files
// (kernel turns false) or the source ends early. A failed read leaves its
// error with the cache for the caller to collect.
int CopyStreamTo(const TPFile& file, const TExtentList& list, int target, std::int64_t offset,
                 std::vector<std::uint8_t>& buffer, bool& kernel) {
  static const std::int64_t page = sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096;
  int failure = 0;
  std::int64_t at = offset;
  ForEachRun(file, list, [&](int source, std::int64_t from, std::int64_t bytes) {
    if (failure != 0) return;
    std::int64_t done = 0;
    if (kernel && source >= 0 && source != target && (at - from) % page == 0 &&
        !FileM->HoldsDirtyPage(source, static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(bytes))) {
      int error = 0;
      const long long n = KernelCopy(source, from, target, at, bytes, error);
      if (n < 0 && error != 0) {
        failure = error;
        return;
      }
      if (n < 0) kernel = false;
      done = std::max(n, 0LL);
    }
    std::int64_t to = at + done;
    ReadPieces(source, from + done, bytes - done, buffer, [&](const std::uint8_t* piece, std::uint32_t n) {
      if (int error = 0; !WriteAt(target, piece, n, to, &error)) {
        failure = error != 0 ? error : EIO;
        return false;
      }
      to += n;
      return true;
    });
    at += bytes;
  });
  return failure;
}

}  // namespace

void TPFile::Prepare() {
  PurgeTemporaryStreams();
  DropEmptyStreams();
  WriteRuntimeMarker();
}

bool TPFile::IsOwnFile(const std::string& path) const {
  if (IsFileOfHandle(path, BackingHandle)) return true;
  return !FileName.empty() && path == FileName;
}

int TPFile::FlushHandle(int handle) {
  if (const int error = FileM->DropPages(handle, true); error != 0) return error;
  return fsync(handle) == 0 ? 0 : errno;
}

void TPFile::RememberCommitted(std::int64_t dirOffset, std::int64_t dirSize) {
  Committed.clear();
  if (dirSize > 0) Committed.push_back({static_cast<std::int32_t>(dirOffset), static_cast<std::int32_t>(dirSize)});
  for (const auto& [name, list] : Streams)
    for (const TExtent& e : list->Extents)
      if (e.Length > 0) Committed.push_back(e);
}

// ---------------------------------------------------------------- full save


int TPFile::WriteNativeLayout(int target, std::int32_t start, TNativeImage& image) {
  image.Names.clear();
  for (const auto& [name, list] : Streams)
    if (!name.empty() && name[0] != ':') image.Names.push_back(&name);
  const std::size_t count = image.Names.size();
  const std::int64_t dirSize = OneExtentDirectorySize(image.Names);
  image.DirSize = dirSize;
  if (start + kHeaderSize + dirSize > kMaxOffset) return kTooLarge;
  SetNativeTag(Header.data());
  DataVersion = 1000;
  PutI32(Header.data() + kDirOffsetField, kHeaderSize);
  PutI32(Header.data() + kDirSizeField, static_cast<std::int32_t>(dirSize));

  // Data, stream after stream; temporary streams get a directory entry only.
  // A write that fails ends the copy at once.
  image.Positions.assign(count, 0);
  image.Sizes.assign(count, 0);
  std::vector<std::uint8_t> buffer(kCopyPiece);
  // Nothing of the new file passes through the cache: what it holds of the
  // target (bytes a caller wrote in front of the container) is written back
  // and let go first, so that no page of it holds bytes written around it.
  if (const int error = FileM->DropPages(target, true); error != 0) return error;
  bool kernel = true;
  std::int64_t at = kHeaderSize + dirSize;
  // The disk starts on what the kernel holds of the new file while the
  // rest is copied, so that the closing flush waits for little more than
  // the last piece.
  std::int64_t handedToDisk = at;
  for (std::size_t i = 0; i < count; ++i) {
    if (i % 100 == 0) UpdateProgressNoPump("保存ﾃﾞｰﾀ作成中", static_cast<int>(i * 100 / count));
    const TExtentList& list = *Streams.at(*image.Names[i]);
    image.Positions[i] = at;
    image.Sizes[i] = image.Names[i]->find('*') != std::string::npos ? 0 : list.Size();
    if (start + at + image.Sizes[i] > kMaxOffset) return kTooLarge;
    if (image.Sizes[i] == 0) continue;
    if (const int error = CopyStreamTo(*this, list, target, start + at, buffer, kernel); error != 0) return error;
    at += image.Sizes[i];
    if (at - handedToDisk >= kWriteBehind) {
      sync_file_range(target, start + handedToDisk, at - handedToDisk, SYNC_FILE_RANGE_WRITE);
      handedToDisk = at;
    }
  }
  image.End = at;

  std::vector<std::uint8_t> directory;
  directory.reserve(static_cast<std::size_t>(kHeaderSize + dirSize));
  AppendI32(directory, static_cast<std::int32_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    if (i % 100 == 0) UpdateProgressNoPump("保存ﾃﾞｰﾀ作成中", static_cast<int>(50 + i * 50 / count));
    AppendDirectoryEntry(directory, *image.Names[i],
                         {{static_cast<std::int32_t>(image.Positions[i]), static_cast<std::int32_t>(image.Sizes[i])}});
  }
  directory.insert(directory.begin(), Header.begin(), Header.end());
  if (int error = 0; !WriteAt(target, directory.data(), static_cast<long long>(directory.size()), start, &error))
    return error != 0 ? error : EIO;

  // Bytes that could not be read would be saved as zeros.
  if (const int error = SourceReadError(*this); error != 0) return error;
  // A target used before may be longer: it is cut to its exact end.
  if (ftruncate(target, start + image.End) != 0 || fsync(target) != 0) return errno;
  return 0;
}

int TPFile::SaveNative(const std::string& path, bool adopt, std::int32_t start, int handle) {
  const bool own = IsOwnFile(path);
  if (own && OpenedReadOnly) {
    ShowInfoMessage("ﾌｧｲﾙ " + FileName + "\rは読み込み専用で開かれているため書き込み出来ません。\r別名で保存下さい。");
    return -2;
  }
  adopt = adopt || own;
  SavePath = path;
  Prepare();

  // A save to a path writes a file beside it and moves it over the path only
  // once it is complete and on disk; the old file stays whole until then.
  const bool replacing = handle < 0 && start == 0;
  TFileBeside beside;
  int target = handle;
  if (handle < 0) {
    if (replacing && !own && HeldByAnother(path)) {
      ShowErrorMessage("ﾌｧｲﾙ " + path + " が開けません。");
      return -1;
    }
    if (replacing) {
      beside = CreateFileBeside(path);
      target = beside.Handle;
    } else {
      target = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    }
    if (target < 0) {
      ShowErrorMessage(CreateFailedMessage(path, errno));
      return -1;
    }
  }
  auto fail = [&](const std::string& message, int result) {
    ShowErrorMessage(message);
    FileM->DropPages(target, false);
    FileM->TakeReadError(target);
    if (replacing) {
      FileM->ForgetHandle(target);
      DiscardFileBeside(beside);
    } else if (handle < 0) {
      FileM->ForgetHandle(target);
      close(target);
    }
    return result;
  };

  TNativeImage image;
  if (const int error = WriteNativeLayout(target, start, image); error != 0)
    return fail(error == kTooLarge ? std::string("ﾌｧｲﾙが大きすぎます") : WriteFailedMessage(path, error), -1);
  if (replacing && !MoveIntoPlace(beside))
    return fail("MoveFile Err " + beside.TempPath + " To " + path + "\r" + WriteErrorCause(errno), -2);

  if (!adopt) {
    if (handle < 0) {
      FileM->ForgetHandle(target);
      if (close(target) != 0) ShowErrorMessage("CloseHandel Err");
    }
    ReadOnly = 0;
    return 0;
  }

  std::vector<std::int64_t> offsets(image.Names.size());
  for (std::size_t i = 0; i < offsets.size(); ++i) offsets[i] = start + image.Positions[i];
  AdoptWrittenFile(target, path, image.Names, offsets, image.Sizes, start == 0 ? image.End : -1, start + kHeaderSize,
                   image.DirSize);
  return 0;
}

void TPFile::AdoptWrittenFile(int target, const std::string& path, const std::vector<const std::string*>& names,
                              const std::vector<std::int64_t>& offsets, const std::vector<std::int64_t>& sizes,
                              std::int64_t truncateAt, std::int64_t dirOffset, std::int64_t dirSize) {
  // The written file becomes the backing file. Streams that were not written
  // (kept aside under ':' names) first take their data into the temp file.
  std::set<const TExtentList*> writtenLists;
  for (const std::string* name : names) writtenLists.insert(Streams.at(*name).get());
  std::vector<std::int32_t> keptBlocks;
  for (auto& [name, list] : Streams) {
    if (writtenLists.count(list.get())) continue;
    TVFile stream(this, name);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stream.Size()));
    stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    stream.Clear();
    stream.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    for (const TExtent& e : list->Extents)
      if (e.InTemp()) keptBlocks.push_back(e.Offset / kBlock);
  }
  // The kept streams were written afresh: none of their blocks is shared.
  TempBlocks.clear();
  SharedBlocks.clear();
  for (std::int32_t block : keptBlocks) {
    std::size_t w = static_cast<std::size_t>(block) / 32;
    if (TempBlocks.size() <= w) TempBlocks.resize(w + 1, 0);
    TempBlocks[w] |= 1u << (block % 32);
  }
  if (BackingHandle >= 0) {
    FileM->DropPages(BackingHandle, true);
    FileM->DropPages(BackingHandle, false);
    FileM->ForgetHandle(BackingHandle);
    if (close(BackingHandle) != 0) ShowErrorMessage("CloseHandel Err");
  }
  BackingHandle = target;
  FileName = path;
  OpenedReadOnly = 0;
  BackingIsJpeg571 = false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    TExtentList& list = *Streams.at(*names[i]);
    list.Extents.clear();
    if (sizes[i] > 0) list.Extents.push_back({static_cast<std::int32_t>(offsets[i]), static_cast<std::int32_t>(sizes[i])});
    list.UpdateEnds();
  }
  TruncateAt = static_cast<std::int32_t>(truncateAt);
  RememberCommitted(dirOffset, dirSize);
  ReadOnly = 0;
}

// ---------------------------------------------------------------- memory image

int TPFile::SaveToStream(TMemoryStream& stream) {
  Prepare();
  std::vector<const std::string*> names;
  for (const auto& [name, list] : Streams) {
    if (name.empty() || name[0] == ':' || name.find("!Icon") != std::string::npos || name == "BtnImgDrawData.0" ||
        name == "IconSysColorData.0")
      continue;
    names.push_back(&name);
  }
  const std::int64_t dirSize = OneExtentDirectorySize(names);
  std::array<std::uint8_t, kHeaderSize> header = Header;
  SetNativeTag(header.data());
  PutI32(header.data() + kDirOffsetField, kHeaderSize);
  PutI32(header.data() + kDirSizeField, static_cast<std::int32_t>(dirSize));
  DataVersion = 1000;

  stream.Clear();
  stream.Seek(static_cast<std::size_t>(kHeaderSize + dirSize));
  std::vector<std::uint8_t> directory;
  AppendI32(directory, static_cast<std::int32_t>(names.size()));
  std::vector<std::uint8_t> buffer(kCopyPiece);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i % 100 == 0) UpdateProgressNoPump("保存ﾃﾞｰﾀ作成中", static_cast<int>(i * 100 / names.size()));
    const TExtentList& list = *Streams.at(*names[i]);
    std::int64_t position = static_cast<std::int64_t>(stream.Position());
    std::int64_t size = names[i]->find('*') != std::string::npos ? 0 : list.Size();
    if (size > 0)
      CopyStreamData(*this, list, buffer, [&](const std::uint8_t* bytes, std::uint32_t n) { stream.Write(bytes, n); });
    AppendDirectoryEntry(directory, *names[i],
                         {{static_cast<std::int32_t>(position), static_cast<std::int32_t>(size)}});
  }
  stream.Seek(0);
  stream.Write(header.data(), header.size());
  stream.Write(directory.data(), directory.size());
  // Bytes that could not be read would go out as zeros.
  return SourceReadError(*this) != 0 ? -1 : 0;
}

// ---------------------------------------------------------------- save in place

int TPFile::SaveInPlace() { return RewriteInPlace(nullptr); }

// The file holds at every moment a whole board, the old one or the new one.
// New bytes go only into blocks that the directory on disk does not use,
// the new directory too, and the header that names the new directory is
// written last, in one block. A JPEG board is known by the trailer at the
// very end of its file, so that file never ends in anything else: a file
// that grows gets its new trailer first, in one write that cannot be cut in
// two, and a file that shrinks is cut only once the new header is written.
int TPFile::RewriteInPlace(const TJpegFrame* jpeg) {
  ProcessMessagesGuarded();
  WriteRuntimeMarker();
  PurgeTemporaryStreams();
  DropEmptyStreams();
  if (jpeg) {
    // Only the container's own JPEG board open for writing is rewritten here.
    if (BackingHandle < 0 || OpenedReadOnly || !BackingIsJpeg571) {
      ShowErrorMessage(WriteFailedMessage(FileName, EBADF));
      return 1;
    }
  } else if (BackingHandle < 0 || OpenedReadOnly || IsExe || DataVersion < 980 || BackingIsJpeg571) {
    // Only a native file open for writing can be rewritten; names of boards
    // before data version 980 are stored in the system code page, which this
    // save would not keep.
    return 4;
  }

  // One byte a 4 KB block of the backing file: 1 holds live data, 2 is kept
  // for the board on disk until the new header is written.
  std::vector<std::uint8_t> map;
  try {
    map.assign(kMaxBlocks, 0);
  } catch (const std::bad_alloc&) {
    ShowErrorMessage("メモリが足りません。");
    return 1;
  }
  auto forBlocks = [](const TExtent& e, auto&& f) {
    std::uint32_t first = static_cast<std::uint32_t>(e.Offset) / kBlock;
    std::uint32_t last = static_cast<std::uint32_t>(e.Offset + e.Length - 1) / kBlock;
    for (std::uint32_t b = first; b <= last && b < kMaxBlocks; ++b) f(b);
  };

  // Compaction: a file less than half used moves up to 101 streams out of
  // its last quarter into the temp file, from where they are moved down.
  std::uint64_t used = 0, highest = 0;
  for (const auto& [name, list] : Streams)
    for (const TExtent& e : list->Extents)
      if (e.Length > 0) {
        used += (static_cast<std::uint64_t>(e.Length) + kBlock - 1) / kBlock;
        highest = std::max<std::uint64_t>(highest, (static_cast<std::uint64_t>(e.Offset) + e.Length - 1) / kBlock);
      }
  if (2 * used < highest) {
    std::vector<std::string> moving;
    std::uint32_t threshold = static_cast<std::uint32_t>(highest) * 3 / 4;
    for (const auto& [name, list] : Streams) {
      if (moving.size() > 100) break;
      for (const TExtent& e : list->Extents)
        if (e.Length > 0 && static_cast<std::uint32_t>(e.Offset) / kBlock >= threshold) {
          moving.push_back(name);
          break;
        }
    }
    for (const std::string& name : moving) {
      TVFile stream(this, name);
      std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stream.Size()));
      stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
      stream.Clear();
      stream.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    }
  }

  // Streams wholly in the backing file, piece after piece, become one extent.
  for (auto& [name, list] : Streams) {
    auto& extents = list->Extents;
    if (extents.size() < 2) continue;
    bool contiguous = extents[0].Length > 0;
    for (std::size_t i = 1; contiguous && i < extents.size(); ++i)
      contiguous = extents[i].Length > 0 && extents[i].Offset == extents[i - 1].Offset + extents[i - 1].Length;
    if (contiguous) {
      extents = {{extents.front().Offset, static_cast<std::int32_t>(list->Size())}};
      list->UpdateEnds();
    }
  }

  std::fill(map.begin(), map.begin() + 17, 1);
  std::uint32_t dataTop = 0;
  std::int64_t total = 0;
  for (const auto& [name, list] : Streams)
    for (const TExtent& e : list->Extents) {
      total += e.Bytes();
      if (e.Length > 0)
        forBlocks(e, [&](std::uint32_t b) {
          map[b] = 1;
          dataTop = std::max(dataTop, b);
        });
    }
  const long long oldSize = FileSizeOf(BackingHandle);
  std::vector<TExtent> reserved = Committed;
  // The trailer that makes the file a JPEG board stays until the new one counts.
  if (jpeg && oldSize > kTrailerSize)
    reserved.push_back({static_cast<std::int32_t>(oldSize - kTrailerSize), kTrailerSize});
  std::uint32_t reservedTop = 0;
  for (const TExtent& e : reserved)
    forBlocks(e, [&](std::uint32_t b) {
      if (map[b] == 0) map[b] = 2;
      reservedTop = std::max(reservedTop, b);
    });

  // Temp extents get the lowest free blocks (never searching back). Nothing
  // is written yet: the new lists are kept aside until the header that
  // refers to them is on disk.
  struct TCopy {
    std::int32_t From;
    std::uint32_t To;
    std::uint32_t Bytes;
  };
  std::vector<TCopy> copies;
  std::vector<std::pair<TExtentList*, std::vector<TExtent>>> moved;
  std::uint32_t next = 17;
  // A JPEG board stores the streams its full save stores: the full-quality
  // pictures set aside under ':' names while reduced copies are written stay
  // in the temp file (their blocks in the file, if any, are kept above).
  const auto stored = [&](const std::string& name) { return !jpeg || IsJpegStoredName(name); };
  for (auto& [name, list] : Streams) {
    if (!stored(name)) continue;
    if (std::none_of(list->Extents.begin(), list->Extents.end(), [](const TExtent& e) { return e.InTemp(); }))
      continue;
    std::vector<TExtent> placed;
    for (const TExtent& e : list->Extents) {
      TExtent put = e;
      if (e.InTemp()) {
        while (next < kMaxBlocks && map[next] != 0) ++next;
        if (next >= kMaxBlocks) {
          ShowErrorMessage("ﾌｧｲﾙが大きすぎます");
          return 1;
        }
        map[next] = 1;
        dataTop = std::max(dataTop, next);
        const std::uint32_t n = static_cast<std::uint32_t>(e.Bytes());
        copies.push_back({e.Offset, next * kBlock, n});
        put = {static_cast<std::int32_t>(next * kBlock), static_cast<std::int32_t>(n)};
      }
      // Blocks that landed side by side read as one extent.
      if (put.Length > 0 && !placed.empty() && placed.back().Length > 0 &&
          placed.back().Offset + placed.back().Length == put.Offset)
        placed.back().Length += put.Length;
      else
        placed.push_back(put);
    }
    moved.emplace_back(list.get(), std::move(placed));
  }

  std::vector<std::uint8_t> directory;
  AppendI32(directory, static_cast<std::int32_t>(std::count_if(
                           Streams.begin(), Streams.end(), [&](const auto& entry) { return stored(entry.first); })));
  std::size_t m = 0;
  for (const auto& [name, list] : Streams) {
    if (!stored(name)) continue;
    const std::vector<TExtent>* extents = &list->Extents;
    if (m < moved.size() && moved[m].first == list.get()) extents = &moved[m++].second;
    AppendDirectoryEntry(directory, name, *extents);
  }
  const std::int64_t dirSize = static_cast<std::int64_t>(directory.size());
  // The directory (and a JPEG board's trailer behind it) follows the last
  // data block, never inside the header block or a JPEG board's picture,
  // and never over the board on disk. The trailer never crosses a 4 KB
  // border, so that the write that puts it at the end is never cut in two.
  std::int64_t dirOffset = 0, trailerAt = 0, end = 0;
  auto place = [&](std::uint64_t block) {
    dirOffset = static_cast<std::int64_t>(block) * kBlock;
    trailerAt = dirOffset + dirSize;
    if (jpeg && trailerAt % kBlock > kBlock - kTrailerSize) trailerAt += kBlock - trailerAt % kBlock;
    end = jpeg ? trailerAt + kTrailerSize : trailerAt;
  };
  place(std::max<std::uint64_t>(dataTop + 1, jpeg ? 17 : 1));
  for (std::int64_t b = dirOffset / kBlock; b * kBlock < end && b < kMaxBlocks; ++b)
    if (map[static_cast<std::size_t>(b)] == 2) {
      place(std::max(dataTop, reservedTop) + 1);
      break;
    }
  if (end > kMaxOffset) {
    ShowErrorMessage("ﾌｧｲﾙが大きすぎます");
    return 1;
  }

  // After a failure the file may hold the old board or, when only the last
  // flush failed, the new one: the blocks of both stay reserved for the
  // next save. Until the new header is written nothing past the old end
  // belongs to a board: a file that grew for this save is cut back, so that
  // a full disk gets its space back.
  bool headerWritten = false;
  auto giveUp = [&](int error) {
    ShowErrorMessage(WriteFailedMessage(FileName, error));
    for (const auto& [list, extents] : moved)
      for (const TExtent& e : extents)
        if (e.Length > 0) Committed.push_back(e);
    Committed.push_back({static_cast<std::int32_t>(dirOffset), static_cast<std::int32_t>(end - dirOffset)});
    FileM->DropPages(BackingHandle, false);
    FileM->TakeReadError(BackingHandle);
    if (!headerWritten && FileSizeOf(BackingHandle) > oldSize && ftruncate(BackingHandle, oldSize) == 0)
      fsync(BackingHandle);
    return 1;
  };

  if (jpeg) {
    // Pages read before hold nothing of the new trailer: they go first.
    FileM->DropPages(BackingHandle, true);
    int error = 0;
    if (!WriteAt(BackingHandle, jpeg->Trailer.data(), kTrailerSize, trailerAt, &error)) return giveUp(error);
    if (fsync(BackingHandle) != 0) return giveUp(errno);
  }

  std::uint8_t bytes[TPFile::kBlockSize];
  for (std::size_t i = 0; i < copies.size(); ++i) {
    if (!jpeg && i % 100 == 0) UpdateProgress("書き込み中", static_cast<int>(i * 50 / copies.size()));
    FileM->ReadCached(TempHandle, bytes, static_cast<std::uint32_t>(copies[i].From), copies[i].Bytes);
    FileM->WriteCached(BackingHandle, bytes, copies[i].To, copies[i].Bytes);
    if (const int error = FileM->WriteError(BackingHandle); error != 0) return giveUp(error);
  }
  if (const int error = SourceReadError(*this); error != 0) return giveUp(error);
  if (const int error = FlushHandle(BackingHandle); error != 0) return giveUp(error);

  directory.resize(static_cast<std::size_t>(end - dirOffset), 0);
  if (jpeg) std::copy(jpeg->Trailer.begin(), jpeg->Trailer.end(), directory.end() - kTrailerSize);
  FileM->WriteCached(BackingHandle, directory.data(), static_cast<std::uint32_t>(dirOffset),
                     static_cast<std::uint32_t>(directory.size()));
  if (const int error = FlushHandle(BackingHandle); error != 0) return giveUp(error);
  std::array<std::uint8_t, kHeaderSize> header = Header;
  PutI32(header.data() + kDirOffsetField, static_cast<std::int32_t>(dirOffset));
  PutI32(header.data() + kDirSizeField, static_cast<std::int32_t>(dirSize));
  const std::uint32_t headerAt = jpeg ? kJpegHeaderOffset : 0;
  headerWritten = true;
  FileM->WriteCached(BackingHandle, header.data(), headerAt, kHeaderSize);
  if (const int error = FlushHandle(BackingHandle); error != 0) return giveUp(error);
  // The picture in front of a JPEG board (in blocks no data may take) is what
  // file browsers and the list board show of it: it changes only once the
  // board it shows is on disk, so that a save the disk refuses leaves the
  // old board's picture in front of the old board.
  if (jpeg) {
    FileM->WriteCached(BackingHandle, jpeg->Front.data(), 0, static_cast<std::uint32_t>(jpeg->Front.size()));
    if (const int error = FlushHandle(BackingHandle); error != 0) return giveUp(error);
  }

  // Saved: the streams take their new places and their temp blocks are free.
  Header = header;
  for (auto& [list, extents] : moved) {
    for (const TExtent& e : list->Extents)
      if (e.InTemp()) FreeTempBlock(e.Offset / kBlock);
    list->Extents = std::move(extents);
    list->UpdateEnds();
  }
  TruncateAt = static_cast<std::int32_t>(end);
  RememberCommitted(dirOffset, dirSize);
  if (jpeg) {
    // A file that shrank still ends in its old trailer, which reads the new
    // board as well; cutting it now leaves the new trailer at the end, and
    // when that fails the close cuts it.
    if (end < FileSizeOf(BackingHandle) && ftruncate(BackingHandle, end) == 0) fsync(BackingHandle);
    return 0;
  }
  return total * 4 < end ? 4 : 0;
}
