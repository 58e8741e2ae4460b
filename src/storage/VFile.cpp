#include "storage/VFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "core/Messages.h"
#include "platform/Iconv.h"
#include "platform/LittleEndian.h"
#include "platform/PosixFile.h"
#include "storage/ContainerFormat.h"
#include "storage/FileM.h"
#include "storage/WriterSupport.h"

using ContainerFormat::GetI32;
using ContainerFormat::PutI32;

namespace {

constexpr std::int64_t kBlock = TPFile::kBlockSize;
constexpr std::int64_t kMaxStream = std::numeric_limits<std::int32_t>::max();

std::int32_t ClampPosition(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(), kMaxStream));
}

const std::uint8_t kZeros[TPFile::kBlockSize] = {};

// Reads this short are what a tree's fields are.
constexpr std::int32_t kSmallRead = 4096;

}  // namespace

TVFile::TVFile(TPFile* container, const std::string& name)
    : Container(container), Name(name), List(container->GetExtentList(name)) {}

bool TVFile::IsNamed(const std::string& name) const { return !List->Removed && Container->HoldsList(name, List.get()); }

std::int32_t TVFile::Size() {
  std::int64_t size = List->Removed ? 0 : List->Size();
  if (size == 0) Position = 0;
  return static_cast<std::int32_t>(size);
}

std::size_t TVFile::FindExtent(std::int64_t pos) {
  const auto& ends = List->Ends;
  std::size_t n = ends.size();
  // Sequential access finds its extent at the last place or the next one.
  for (std::size_t i = ExtentIndex; i < n && i <= ExtentIndex + 1; ++i)
    if (ends[i] > pos && (i == 0 || ends[i - 1] <= pos)) return ExtentIndex = i;
  std::size_t i = static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), pos) - ends.begin());
  if (i < n) ExtentIndex = i;
  return i;
}

// ---------------------------------------------------------------- reading

std::int32_t TVFile::Read(void* buffer, std::int32_t count) {
  if (count <= 0) return 0;
  std::uint8_t* out = static_cast<std::uint8_t*>(buffer);
  if (AheadOn && count <= kSmallRead && !List->Removed && ReadFromAhead(out, count)) return count;
  std::int64_t pos = Position;
  Position = ClampPosition(pos + count);
  if (List->Removed) {
    std::memset(out, 0, count);
    return -1;
  }
  std::int64_t left = count;
  if (pos < 0) {
    std::int64_t skip = std::min<std::int64_t>(-pos, left);
    std::memset(out, 0, skip);
    out += skip;
    left -= skip;
    pos = 0;
  }
  const std::int32_t delivered = ReadExtents(pos, out, left);
  if (left > delivered) std::memset(out + delivered, 0, left - delivered);
  return delivered;
}

std::int32_t TVFile::ReadExtents(std::int64_t pos, std::uint8_t* out, std::int64_t count) {
  std::int64_t left = count;
  std::int32_t delivered = 0;
  const auto& extents = List->Extents;
  for (std::size_t i = FindExtent(pos); left > 0 && i < extents.size(); ++i) {
    std::int64_t start = ExtentStart(i), end = List->Ends[i];
    if (end <= pos) continue;
    const TExtent& e = extents[i];
    // Extents that follow one another in the same file are read in one call
    // (a stream written block by block lies in a run of temp blocks).
    while (end - pos < left && i + 1 < extents.size() && extents[i + 1].InTemp() == e.InTemp() &&
           extents[i + 1].Offset == e.Offset + (end - start))
      end = List->Ends[++i];
    std::int64_t n = std::min(left, end - pos);
    int handle = e.InTemp() ? Container->TempHandle : Container->BackingHandle;
    FileM->ReadCached(handle, out, static_cast<std::uint32_t>(e.Offset + (pos - start)), static_cast<std::uint32_t>(n));
    out += n;
    pos += n;
    left -= n;
    delivered += static_cast<std::int32_t>(n);
  }
  return delivered;
}

void TVFile::ReadAheadSmallReads(bool on) {
  AheadOn = on;
  if (!on) std::vector<std::uint8_t>().swap(Ahead);
  Ahead.clear();
}

bool TVFile::ReadFromAhead(std::uint8_t* out, std::int32_t count) {
  const std::int64_t pos = Position;
  const std::int64_t end = pos + count;
  const bool held = List->Changes == AheadChanges && pos >= AheadAt &&
                    end <= AheadAt + static_cast<std::int64_t>(Ahead.size());
  if (!held) {
    const std::int64_t size = List->Size();
    if (pos < 0 || end > size) return false;
    Ahead.resize(static_cast<std::size_t>(std::min<std::int64_t>(kPiece, size - pos)));
    AheadAt = pos;
    AheadChanges = List->Changes;
    // Only what the extents held is kept (the rest of a reused copy is
    // stale); a request beyond it takes the plain path, which zero-fills
    // and reports the shortfall.
    Ahead.resize(static_cast<std::size_t>(ReadExtents(pos, Ahead.data(), static_cast<std::int64_t>(Ahead.size()))));
    if (end > AheadAt + static_cast<std::int64_t>(Ahead.size())) return false;
  }
  std::memcpy(out, Ahead.data() + (pos - AheadAt), static_cast<std::size_t>(count));
  Position = ClampPosition(end);
  return true;
}

// ---------------------------------------------------------------- writing

// Neighbouring small temp extents behind extent i move into its block while
// the two together stay below a block, so rewritten streams shrink back to
// whole blocks.
void TVFile::MergeFollowingTemp(std::size_t i) {
  auto& extents = List->Extents;
  bool merged = false;
  while (i + 1 < extents.size() && extents[i + 1].InTemp() && extents[i].Bytes() + extents[i + 1].Bytes() < kBlock) {
    TExtent& here = extents[i];
    const TExtent next = extents[i + 1];
    std::uint8_t bytes[TPFile::kBlockSize];
    FileM->ReadCached(Container->TempHandle, bytes, next.Offset, static_cast<std::uint32_t>(next.Bytes()));
    FileM->WriteCached(Container->TempHandle, bytes, static_cast<std::uint32_t>(here.Offset + here.Bytes()),
                       static_cast<std::uint32_t>(next.Bytes()));
    here.Length = static_cast<std::int32_t>(here.Length + next.Length);
    Container->FreeTempBlock(next.Offset / TPFile::kBlockSize);
    extents.erase(extents.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    merged = true;
  }
  if (merged) List->UpdateEnds(i);
}

bool TVFile::OwnBlock(std::size_t i) {
  TExtent& extent = List->Extents[i];
  const std::int32_t shared = extent.Offset / TPFile::kBlockSize;
  if (!Container->IsSharedBlock(shared)) return true;
  const std::int32_t block = Container->AllocTempBlock();
  if (block < 0) return false;
  const auto bytes = static_cast<std::uint32_t>(extent.Bytes());
  std::uint8_t copy[TPFile::kBlockSize];
  FileM->ReadCached(Container->TempHandle, copy, static_cast<std::uint32_t>(extent.Offset), bytes);
  FileM->WriteCached(Container->TempHandle, copy, static_cast<std::uint32_t>(block) * TPFile::kBlockSize, bytes);
  Container->FreeTempBlock(shared);
  extent.Offset = block * TPFile::kBlockSize;
  return true;
}

// Extent i lies in the backing file: the bytes from pos to the extent's end
// (at most one block) go into a new temp block with the new data over them.
bool TVFile::CopyOnWrite(std::size_t& i, std::int64_t pos, const std::uint8_t* source, std::int64_t& written) {
  auto& extents = List->Extents;
  const TExtent old = extents[i];
  const std::int64_t start = ExtentStart(i), end = List->Ends[i];
  std::int32_t block = Container->AllocTempBlock();
  if (block < 0) return false;
  const std::int64_t f = std::min(kBlock, end - pos);
  const std::int64_t k = std::min(written, f);
  const std::int64_t cut = pos - start;
  std::uint8_t bytes[TPFile::kBlockSize];
  if (k < f) FileM->ReadCached(Container->BackingHandle, bytes, static_cast<std::uint32_t>(old.Offset + cut), static_cast<std::uint32_t>(f));
  std::memcpy(bytes, source, static_cast<std::size_t>(k));
  FileM->WriteCached(Container->TempHandle, bytes, static_cast<std::uint32_t>(block) * TPFile::kBlockSize, static_cast<std::uint32_t>(f));

  std::vector<TExtent> pieces;
  if (cut > 0) pieces.push_back({old.Offset, static_cast<std::int32_t>(cut)});
  pieces.push_back({block * TPFile::kBlockSize, static_cast<std::int32_t>(-f)});
  if (end - pos > f) pieces.push_back({static_cast<std::int32_t>(old.Offset + cut + f), static_cast<std::int32_t>(end - pos - f)});
  std::size_t first = i;
  extents.erase(extents.begin() + static_cast<std::ptrdiff_t>(i));
  extents.insert(extents.begin() + static_cast<std::ptrdiff_t>(i), pieces.begin(), pieces.end());
  List->UpdateEnds(first);
  i = first + (cut > 0 ? 1 : 0);
  written = k;
  return true;
}

// A null buffer writes zeros: those inside the stream as any bytes, those
// past its end into new temp blocks whose zeros the temp file may hold
// without storing them.
void TVFile::Write(const void* buffer, std::int32_t count) {
  if (count <= 0) return;
  const std::uint8_t* source = static_cast<const std::uint8_t*>(buffer);
  std::int64_t pos = Position;
  Position = ClampPosition(pos + count);
  // A stream stays below 2 GB; nothing is written to a removed one.
  if (List->Removed || pos + count > kMaxStream) return;
  ++List->Changes;
  std::int64_t left = count;
  if (pos < 0) {
    std::int64_t skip = std::min<std::int64_t>(-pos, left);
    if (source) source += skip;
    left -= skip;
    pos = 0;
  }
  auto& extents = List->Extents;
  std::size_t i = FindExtent(pos);
  while (left > 0 && i < extents.size()) {
    if (List->Ends[i] <= pos) {
      ++i;
      continue;
    }
    // A temp extent and a copied piece are at most a block: zeros come
    // from a block of them.
    std::int64_t n = left;
    if (extents[i].InTemp()) {
      // A write over the whole extent needs none of the bytes it shares:
      // it takes a block of its own without copying them.
      const std::int32_t shared = extents[i].Offset / TPFile::kBlockSize;
      if (pos == ExtentStart(i) && pos + left >= List->Ends[i] && Container->IsSharedBlock(shared)) {
        const std::int32_t block = Container->AllocTempBlock();
        if (block < 0) return;  // temp file full
        Container->FreeTempBlock(shared);
        extents[i].Offset = block * TPFile::kBlockSize;
      }
      if (!OwnBlock(i)) return;  // temp file full
      MergeFollowingTemp(i);
      n = std::min(left, List->Ends[i] - pos);
      FileM->WriteCached(Container->TempHandle, source ? source : kZeros,
                         static_cast<std::uint32_t>(extents[i].Offset + (pos - ExtentStart(i))), static_cast<std::uint32_t>(n));
    } else if (!CopyOnWrite(i, pos, source ? source : kZeros, n)) {
      return;  // temp file full
    }
    pos += n;
    if (source) source += n;
    left -= n;
  }
  if (left > 0) Append(pos, source, left);
}

// Bytes at or beyond the end: a gap is filled with zeros, then the last temp
// block is filled before new blocks are taken.
void TVFile::Append(std::int64_t pos, const std::uint8_t* source, std::int64_t count) {
  auto& extents = List->Extents;
  const std::size_t firstChanged = extents.empty() ? 0 : extents.size() - 1;
  std::size_t hintWord = 0;
  // New blocks that follow one another in the temp file are written in one
  // call: a long run goes straight to the file, a short one into whole pages
  // of the cache without reading them first. A run of zeros (a gap, or
  // zeros written as such) is written without a buffer.
  const std::uint8_t* runSource = nullptr;
  std::uint32_t runStart = 0, runBytes = 0;
  auto flushRun = [&] {
    if (runBytes > 0) FileM->WriteThrough(Container->TempHandle, runSource, runStart, runBytes);
    runBytes = 0;
  };
  auto put = [&](const std::uint8_t* bytes, std::int64_t n) {
    while (n > 0) {
      std::int64_t room;
      if (!extents.empty() && extents.back().InTemp() && extents.back().Bytes() < kBlock) {
        if (!OwnBlock(extents.size() - 1)) return false;  // temp file full
        TExtent& last = extents.back();
        room = std::min(n, kBlock - last.Bytes());
        FileM->WriteCached(Container->TempHandle, bytes ? bytes : kZeros,
                           static_cast<std::uint32_t>(last.Offset + last.Bytes()), static_cast<std::uint32_t>(room));
        last.Length = static_cast<std::int32_t>(last.Length - room);
      } else {
        std::int32_t block = Container->AllocTempBlock(hintWord);
        if (block < 0) return false;  // temp file full
        hintWord = static_cast<std::size_t>(block) / 32;
        room = std::min(n, kBlock);
        const auto at = static_cast<std::uint32_t>(block) * TPFile::kBlockSize;
        const bool follows = runBytes > 0 && at == runStart + runBytes &&
                             (bytes ? runSource && bytes == runSource + runBytes : !runSource);
        if (!follows) {
          flushRun();
          runSource = bytes;
          runStart = at;
        }
        runBytes += static_cast<std::uint32_t>(room);
        extents.push_back({block * TPFile::kBlockSize, static_cast<std::int32_t>(-room)});
      }
      if (bytes) bytes += room;
      n -= room;
    }
    return true;
  };
  const std::int64_t gap = pos - List->Size();
  if (gap <= 0 || put(nullptr, gap)) put(source, count);
  flushRun();
  List->UpdateEnds(firstChanged);
}

std::int32_t TVFile::SetSize(std::int32_t size) {
  if (List->Removed) return 0;
  std::int64_t current = List->Size();
  if (size >= current) return static_cast<std::int32_t>(current);
  if (size < 0) size = 0;
  auto& extents = List->Extents;
  std::size_t k = FindExtent(size);
  for (std::size_t j = k + 1; j < extents.size(); ++j)
    if (extents[j].InTemp()) Container->FreeTempBlock(extents[j].Offset / TPFile::kBlockSize);
  extents.resize(k + 1);
  std::int64_t keep = size - ExtentStart(k);
  if (keep == 0) {
    if (extents[k].InTemp()) Container->FreeTempBlock(extents[k].Offset / TPFile::kBlockSize);
    extents.pop_back();
  } else {
    extents[k].Length = static_cast<std::int32_t>(extents[k].InTemp() ? -keep : keep);
  }
  List->UpdateEnds(k);
  ExtentIndex = 0;
  return size;
}

void TVFile::Clear() {
  if (!List->Removed) Container->ClearList(*List);
  Position = 0;
  ExtentIndex = 0;
}

// ---------------------------------------------------------------- copies and comparisons

void TVFile::CopyTo(TVFile& destination) {
  if (destination.List == List) return;  // a stream copied onto itself stays as it is
  destination.Clear();
  std::int32_t size = Size();
  std::vector<std::uint8_t> piece(std::min(size, kPiece));
  Position = 0;
  for (std::int32_t done = 0; done < size;) {
    std::int32_t n = std::min(size - done, kPiece);
    Read(piece.data(), n);
    destination.Write(piece.data(), n);
    done += n;
  }
}

void TVFile::ShareTo(TVFile& destination) {
  if (destination.List == List) return;
  const auto& extents = List->Extents;
  if (destination.Container != Container || List->Removed || destination.List->Removed ||
      !std::all_of(extents.begin(), extents.end(), [](const TExtent& e) { return e.InTemp(); })) {
    CopyTo(destination);
    return;
  }
  destination.Clear();
  for (const TExtent& e : extents) Container->ShareTempBlock(e.Offset / TPFile::kBlockSize);
  destination.List->Extents = extents;
  destination.List->Ends = List->Ends;
  ++destination.List->Changes;
}

bool TVFile::SameContent(TVFile& other) {
  std::int32_t size = Size();
  if (size != other.Size()) return false;
  if (other.List == List) return true;
  std::vector<std::uint8_t> a(std::min(size, kPiece)), b(a.size());
  // Streams compared are most often two pictures that differ somewhere in
  // the middle: a few small probes spread over them find most differences
  // without reading the bytes before the first one. Only streams alike at
  // every probe are compared whole.
  constexpr std::int32_t kProbes = 16, kProbeBytes = 4096;
  if (size >= 4 * kProbes * kProbeBytes) {
    for (std::int32_t k = 0; k < kProbes; ++k) {
      const std::int32_t at = static_cast<std::int32_t>(std::int64_t{size - kProbeBytes} * k / (kProbes - 1));
      Position = at;
      other.Position = at;
      Read(a.data(), kProbeBytes);
      other.Read(b.data(), kProbeBytes);
      if (std::memcmp(a.data(), b.data(), kProbeBytes) != 0) return false;
    }
  }
  Position = 0;
  other.Position = 0;
  for (std::int32_t done = 0; done < size;) {
    std::int32_t n = std::min(size - done, kPiece);
    Read(a.data(), n);
    other.Read(b.data(), n);
    if (std::memcmp(a.data(), b.data(), n) != 0) return false;
    done += n;
  }
  return true;
}

bool TVFile::EqualsBuffer(std::span<const std::uint8_t> block) {
  std::int32_t size = Size();
  if (block.size() < static_cast<std::size_t>(size)) return false;
  std::vector<std::uint8_t> piece(std::min(size, kPiece));
  Position = 0;
  for (std::int32_t done = 0; done < size;) {
    std::int32_t n = std::min(size - done, kPiece);
    Read(piece.data(), n);
    if (std::memcmp(piece.data(), block.data() + done, n) != 0) return false;
    done += n;
  }
  return true;
}

// ---------------------------------------------------------------- typed values

std::int32_t TVFile::ReadBool(bool& value) {
  std::uint8_t b = 0;
  std::int32_t r = Read(&b, 1);
  value = b != 0;
  return r;
}

void TVFile::WriteBool(bool value) {
  std::uint8_t b = value ? 1 : 0;
  Write(&b, 1);
}

std::int32_t TVFile::ReadChar(std::int8_t& value) {
  std::uint8_t b = 0;
  std::int32_t r = Read(&b, 1);
  value = static_cast<std::int8_t>(b);
  return r;
}

void TVFile::WriteChar(std::int8_t value) {
  std::uint8_t b = static_cast<std::uint8_t>(value);
  Write(&b, 1);
}

std::int32_t TVFile::ReadInt(std::int32_t& value) {
  std::uint8_t b[4];
  std::int32_t r = Read(b, 4);
  value = GetI32(b);
  return r;
}

void TVFile::WriteInt(std::int32_t value) {
  std::uint8_t b[4];
  PutI32(b, value);
  Write(b, 4);
}

std::int32_t TVFile::ReadDouble(double& value) {
  std::uint8_t b[8];
  std::int32_t r = Read(b, 8);
  value = std::bit_cast<double>(GetLe64(b));
  return r;
}

void TVFile::WriteDouble(double value) {
  std::uint8_t b[8];
  PutLe64(b, std::bit_cast<std::uint64_t>(value));
  Write(b, 8);
}

std::int32_t TVFile::ReadRect(TRect& value) {
  std::uint8_t b[16];
  std::int32_t r = Read(b, 16);
  value = {GetI32(b), GetI32(b + 4), GetI32(b + 8), GetI32(b + 12)};
  return r;
}

void TVFile::WriteRect(const TRect& value) {
  std::uint8_t b[16];
  PutI32(b, value.left);
  PutI32(b + 4, value.top);
  PutI32(b + 8, value.right);
  PutI32(b + 12, value.bottom);
  Write(b, 16);
}

// ---------------------------------------------------------------- string records

namespace {

constexpr std::int32_t kMaxUtf8Record = 16777215;
constexpr std::uint32_t kMaxWideRecord = 1048576;

}  // namespace

std::string TVFile::ReadString() {
  std::int32_t length;
  ReadInt(length);
  if (length == 0) return {};
  std::uint32_t word = static_cast<std::uint32_t>(length);
  std::uint32_t c = word & 0x0FFFFFFF;
  enum { kUtf8, kUtf16, kScrambled } form;
  if (length > 0 && length <= kMaxUtf8Record) {
    form = kUtf8;
    c = word;
  } else if ((word & 0x40000000) && c >= 1 && c < kMaxWideRecord) {
    form = kUtf16;
  } else if (length < 0 && !(word & 0x40000000) && c >= 1 && c < kMaxWideRecord) {
    form = kScrambled;
  } else {
    return {};
  }
  // A record longer than what is left of the stream is damaged: it is
  // skipped without allocating for it.
  std::int64_t left = static_cast<std::int64_t>(Size()) - Position;
  if (form == kScrambled || static_cast<std::int64_t>(c) > left) {
    Position = ClampPosition(static_cast<std::int64_t>(Position) + c);
    return {};
  }
  std::string bytes(c, '\0');
  Read(bytes.data(), static_cast<std::int32_t>(c));
  if (form == kUtf16) return ConvertToUtf8(TTextEncoding::Utf16Le, bytes.data(), c);
  return bytes;
}

std::string TVFile::ReadAnsiString() {
  std::int32_t length;
  ReadInt(length);
  if (length == 0) return {};
  std::uint32_t word = static_cast<std::uint32_t>(length);
  std::uint32_t c = word & 0x0FFFFFFF;
  bool wide = false;
  if (length > 0 && word < kMaxWideRecord) {
    c = word;
  } else if ((word & 0x40000000) && c >= 1 && c < kMaxWideRecord) {
    wide = true;
  } else if (length < 0 && !(word & 0x40000000) && c >= 1 && c < kMaxWideRecord) {
    Position = ClampPosition(static_cast<std::int64_t>(Position) + c);
    return {};
  } else {
    return {};
  }
  std::int64_t left = static_cast<std::int64_t>(Size()) - Position;
  if (static_cast<std::int64_t>(c) > left) {
    Position = ClampPosition(static_cast<std::int64_t>(Position) + c);
    return {};
  }
  std::string bytes(c, '\0');
  Read(bytes.data(), static_cast<std::int32_t>(c));
  return ConvertToUtf8(wide ? TTextEncoding::Utf16Le : TTextEncoding::ShiftJis, bytes.data(), c);
}

void TVFile::WriteString(const std::string& text) {
  WriteInt(static_cast<std::int32_t>(text.size()));
  if (!text.empty()) Write(text.data(), static_cast<std::int32_t>(text.size()));
}

// ---------------------------------------------------------------- files

bool TVFile::ImportFile(const std::string& path, bool report) {
  bool ok = false;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  long long size = FileSizeOf(fd);
  if (fd >= 0 && size >= 0 && size <= kMaxStream - std::max(Position, 0)) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (done == bytes.size()) {
      Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
      ok = true;
    }
  }
  if (fd >= 0) close(fd);
  if (!ok && report) ShowErrorMessage("ﾌｧｲﾙが読めません。" + path);
  return ok;
}

bool TVFile::ExportFile(const std::string& path, bool report) {
  Position = 0;
  // Written beside the target and moved over it only when complete.
  TFileBeside file = CreateFileBeside(path);
  bool ok = file.Handle >= 0;
  int error = errno;
  if (ok) {
    std::int32_t size = Size();
    std::vector<std::uint8_t> piece(std::min(size, kPiece));
    for (std::int32_t done = 0; ok && done < size;) {
      std::int32_t n = std::min(size - done, kPiece);
      Read(piece.data(), n);
      ok = WriteAt(file.Handle, piece.data(), n, done, &error);
      done += n;
    }
    if (ok && !MoveIntoPlace(file)) {
      ok = false;
      error = errno;
    }
    if (ok)
      close(file.Handle);
    else
      DiscardFileBeside(file);
  }
  if (!ok && report) ShowErrorMessage("ﾌｧｲﾙに書けません。" + path + "\r" + WriterSupport::WriteErrorCause(error));
  return ok;
}
