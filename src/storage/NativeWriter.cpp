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
#include "storage/MemoryStream.h"
#include "storage/PFile.h"
#include "storage/VFile.h"
#include "storage/WriterSupport.h"

using namespace ContainerFormat;

using namespace WriterSupport;

namespace {

constexpr std::int64_t kMaxOffset = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kBlock = TPFile::kBlockSize;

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

bool TPFile::FlushHandle(int handle) {
  FileM->DropPages(handle, true);
  bool ok = FileM->TakeFileError(handle) == 0;
  return fsync(handle) == 0 && ok;
}

void TPFile::RememberCommitted(std::int64_t dirOffset, std::int64_t dirSize) {
  Committed.clear();
  if (dirSize > 0) Committed.push_back({static_cast<std::int32_t>(dirOffset), static_cast<std::int32_t>(dirSize)});
  for (const auto& [name, list] : Streams)
    for (const TExtent& e : list->Extents)
      if (e.Length > 0) Committed.push_back(e);
}

// ---------------------------------------------------------------- full save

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
  std::string targetPath = path;
  std::string finalPath = path;
  int target = handle;
  if (handle < 0) {
    if (replacing) {
      if (!own && HeldByAnother(path)) {
        ShowErrorMessage("ﾌｧｲﾙ " + path + " が開けません。");
        return -1;
      }
      // A name of its own beside the board, so that no file of the user's
      // is overwritten on the way.
      const TFileBeside beside = CreateFileBeside(path);
      finalPath = beside.FinalPath;
      targetPath = beside.TempPath;
      target = beside.Handle;
      // The new file is locked before it takes the path, so no other instance
      // can open it for writing in between.
      if (target >= 0 && adopt && flock(target, LOCK_EX | LOCK_NB) != 0) {
        close(target);
        unlink(targetPath.c_str());
        target = -1;
      }
    } else {
      target = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    }
    if (target < 0) {
      ShowErrorMessage("ﾌｧｲﾙ " + path + " が開けません。");
      return -1;
    }
  }
  auto fail = [&](const std::string& message, int result) {
    if (!message.empty()) ShowErrorMessage(message);
    FileM->DropPages(target, false);
    FileM->TakeFileError(target);
    if (handle < 0) close(target);
    if (replacing) unlink(targetPath.c_str());
    return result;
  };

  std::vector<const std::string*> names;
  for (const auto& [name, list] : Streams)
    if (!name.empty() && name[0] != ':') names.push_back(&name);
  const std::size_t count = names.size();
  std::int64_t dirSize = 4;
  for (const std::string* name : names) dirSize += static_cast<std::int64_t>(name->size()) + 16;
  if (start + kHeaderSize + dirSize > kMaxOffset) return fail("ﾌｧｲﾙが大きすぎます", -1);
  SetNativeTag(Header.data());
  DataVersion = 1000;
  PutI32(Header.data() + kDirOffsetField, kHeaderSize);
  PutI32(Header.data() + kDirSizeField, static_cast<std::int32_t>(dirSize));

  // Data, stream after stream; temporary streams get a directory entry only.
  std::vector<std::int64_t> positions(count), sizes(count);
  std::vector<std::uint8_t> buffer(kCopyPiece);
  std::int64_t at = kHeaderSize + dirSize;
  for (std::size_t i = 0; i < count; ++i) {
    if (i % 100 == 0) UpdateProgressNoPump("保存ﾃﾞｰﾀ作成中", static_cast<int>(i * 100 / count));
    const TExtentList& list = *Streams.at(*names[i]);
    positions[i] = at;
    sizes[i] = names[i]->find('*') != std::string::npos ? 0 : list.Size();
    if (start + at + sizes[i] > kMaxOffset) return fail("ﾌｧｲﾙが大きすぎます", -1);
    if (sizes[i] == 0) continue;
    CopyStreamData(*this, list, buffer, [&](const std::uint8_t* bytes, std::uint32_t n) {
      FileM->WriteCached(target, bytes, static_cast<std::uint32_t>(start + at), n);
      at += n;
    });
  }
  const std::int64_t end = at;

  std::vector<std::uint8_t> directory;
  directory.reserve(static_cast<std::size_t>(dirSize));
  AppendI32(directory, static_cast<std::int32_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    if (i % 100 == 0) UpdateProgressNoPump("保存ﾃﾞｰﾀ作成中", static_cast<int>(50 + i * 50 / count));
    AppendDirectoryEntry(directory, *names[i],
                         {{static_cast<std::int32_t>(positions[i]), static_cast<std::int32_t>(sizes[i])}});
  }
  FileM->WriteCached(target, Header.data(), static_cast<std::uint32_t>(start), kHeaderSize);
  FileM->WriteCached(target, directory.data(), static_cast<std::uint32_t>(start + kHeaderSize),
                     static_cast<std::uint32_t>(directory.size()));

  if (SourceReadFailed(*this)) return fail(WriteFailedMessage(path), -1);
  FileM->DropPages(target, true);
  // Pages are written back whole: the file is cut to its exact end.
  bool written = FileM->TakeFileError(target) == 0 && ftruncate(target, start + end) == 0 && fsync(target) == 0;
  if (!written) return fail(WriteFailedMessage(path), -1);
  if (replacing) {
    if (rename(targetPath.c_str(), finalPath.c_str()) != 0)
      return fail("MoveFile Err " + targetPath + " To " + path, -2);
    SyncFolderOf(finalPath);
  }

  if (!adopt) {
    if (handle < 0 && close(target) != 0) ShowErrorMessage("CloseHandel Err");
    ReadOnly = 0;
    return 0;
  }

  std::vector<std::int64_t> offsets(count);
  for (std::size_t i = 0; i < count; ++i) offsets[i] = start + positions[i];
  AdoptWrittenFile(target, path, names, offsets, sizes, start == 0 ? end : -1, start + kHeaderSize, dirSize);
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
  TempBlocks.clear();
  for (std::int32_t block : keptBlocks) {
    std::size_t w = static_cast<std::size_t>(block) / 32;
    if (TempBlocks.size() <= w) TempBlocks.resize(w + 1, 0);
    TempBlocks[w] |= 1u << (block % 32);
  }
  if (BackingHandle >= 0) {
    FileM->DropPages(BackingHandle, true);
    FileM->TakeFileError(BackingHandle);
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
  std::int64_t dirSize = 4;
  for (const std::string* name : names) dirSize += static_cast<std::int64_t>(name->size()) + 16;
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
  return SourceReadFailed(*this) ? -1 : 0;
}

// ---------------------------------------------------------------- save in place

int TPFile::SaveInPlace() { return RewriteInPlace(nullptr); }

int TPFile::RewriteInPlace(const TJpegFrame* jpeg) {
  ProcessMessagesGuarded();
  WriteRuntimeMarker();
  PurgeTemporaryStreams();
  DropEmptyStreams();
  if (jpeg) {
    // Only the container's own JPEG board open for writing is rewritten here.
    if (BackingHandle < 0 || OpenedReadOnly || !BackingIsJpeg571) {
      ShowErrorMessage(WriteFailedMessage(FileName));
      return 1;
    }
  } else if (BackingHandle < 0 || OpenedReadOnly || IsExe || DataVersion < 980 || BackingIsJpeg571) {
    // Only a native file open for writing can be rewritten; names of boards
    // before data version 980 are stored in the system code page, which this
    // save would not keep.
    return 4;
  }

  // One byte a 4 KB block of the backing file: 1 holds live data, 2 is kept
  // for the directory on disk until the new header is written.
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
  std::uint32_t reservedTop = 0;
  for (const TExtent& e : Committed)
    forBlocks(e, [&](std::uint32_t b) {
      if (map[b] == 0) map[b] = 2;
      reservedTop = std::max(reservedTop, b);
    });

  // Temp extents move to the lowest free blocks (never searching back); the
  // new lists are kept aside until the header that refers to them is on disk.
  std::vector<std::pair<TExtentList*, std::vector<TExtent>>> moved;
  std::uint32_t next = 17;
  std::uint8_t bytes[TPFile::kBlockSize];
  std::size_t index = 0;
  const std::size_t streamCount = std::max<std::size_t>(Streams.size(), 1);
  for (auto& [name, list] : Streams) {
    if (!jpeg && index % 100 == 0) UpdateProgress("書き込み中", static_cast<int>(index * 50 / streamCount));
    ++index;
    if (std::none_of(list->Extents.begin(), list->Extents.end(), [](const TExtent& e) { return e.InTemp(); }))
      continue;
    std::vector<TExtent> placed;
    for (const TExtent& e : list->Extents) {
      TExtent put = e;
      if (e.InTemp()) {
        while (next < kMaxBlocks && map[next] != 0) ++next;
        if (next >= kMaxBlocks) {
          ShowErrorMessage("ﾌｧｲﾙが大きすぎます");
          FileM->DropPages(BackingHandle, false);
          return 1;
        }
        map[next] = 1;
        dataTop = std::max(dataTop, next);
        std::uint32_t n = static_cast<std::uint32_t>(e.Bytes());
        FileM->ReadCached(TempHandle, bytes, static_cast<std::uint32_t>(e.Offset), n);
        FileM->WriteCached(BackingHandle, bytes, next * kBlock, n);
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
  // After a failure the file may hold the old state or, when only the
  // flush failed, the new one: both stay reserved for the next save.
  std::vector<TExtent> attempt;
  auto giveUp = [&](const char* message) {
    ShowErrorMessage(message ? std::string(message) : WriteFailedMessage(FileName));
    for (const auto& [list, extents] : moved)
      for (const TExtent& e : extents)
        if (e.Length > 0) Committed.push_back(e);
    Committed.insert(Committed.end(), attempt.begin(), attempt.end());
    FileM->DropPages(BackingHandle, false);
    FileM->TakeFileError(BackingHandle);
    return 1;
  };
  // The picture in front of a JPEG board lies in blocks no data may take.
  if (jpeg)
    FileM->WriteCached(BackingHandle, jpeg->Front.data(), 0, static_cast<std::uint32_t>(jpeg->Front.size()));
  if (SourceReadFailed(*this) || !FlushHandle(BackingHandle)) return giveUp(nullptr);

  // The directory follows the last data block, but never over the directory
  // on disk: that one stays readable until the new header is written.
  std::vector<std::uint8_t> directory;
  AppendI32(directory, static_cast<std::int32_t>(Streams.size()));
  std::size_t m = 0;
  for (const auto& [name, list] : Streams) {
    const std::vector<TExtent>* extents = &list->Extents;
    if (m < moved.size() && moved[m].first == list.get()) extents = &moved[m++].second;
    AppendDirectoryEntry(directory, name, *extents);
  }
  // Never inside the header block or a JPEG board's picture.
  std::uint64_t dirBlock = std::max<std::uint64_t>(dataTop + 1, jpeg ? 17 : 1);
  std::uint64_t dirBlocks = (directory.size() + kBlock - 1) / kBlock;
  for (std::uint64_t b = dirBlock; b < dirBlock + dirBlocks && b < kMaxBlocks; ++b)
    if (map[b] == 2) {
      dirBlock = std::max(dataTop, reservedTop) + 1;
      break;
    }
  const std::int64_t dirOffset = static_cast<std::int64_t>(dirBlock) * kBlock;
  const std::int64_t dirSize = static_cast<std::int64_t>(directory.size());
  if (jpeg) directory.insert(directory.end(), jpeg->Trailer.begin(), jpeg->Trailer.end());
  const std::int64_t end = dirOffset + static_cast<std::int64_t>(directory.size());
  if (end > kMaxOffset) return giveUp("ﾌｧｲﾙが大きすぎます");
  attempt.push_back({static_cast<std::int32_t>(dirOffset), static_cast<std::int32_t>(directory.size())});
  FileM->WriteCached(BackingHandle, directory.data(), static_cast<std::uint32_t>(dirOffset),
                     static_cast<std::uint32_t>(directory.size()));
  if (!FlushHandle(BackingHandle)) return giveUp(nullptr);
  std::array<std::uint8_t, kHeaderSize> header = Header;
  PutI32(header.data() + kDirOffsetField, static_cast<std::int32_t>(dirOffset));
  PutI32(header.data() + kDirSizeField, static_cast<std::int32_t>(dirSize));
  const std::uint32_t headerAt = jpeg ? kJpegHeaderOffset : 0;
  FileM->WriteCached(BackingHandle, header.data(), headerAt, kHeaderSize);
  if (!FlushHandle(BackingHandle)) return giveUp(nullptr);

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
    // A JPEG board is known by the trailer at its very end: the file is cut
    // now rather than when the container closes.
    if (ftruncate(BackingHandle, end) != 0 || fsync(BackingHandle) != 0) {
      ShowErrorMessage(WriteFailedMessage(FileName));
      return 1;
    }
    return 0;
  }
  return total * 4 < end ? 4 : 0;
}
