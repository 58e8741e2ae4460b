// JPEG boards: recognising and reading them when a container is opened, and
// their writers.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/Messages.h"
#include "platform/PosixFile.h"
#include "storage/ContainerFormat.h"
#include "storage/FileM.h"
#include "storage/JpegLayout.h"
#include "storage/PFile.h"
#include "storage/WriterSupport.h"

using namespace ContainerFormat;
using namespace JpegLayout;
using namespace WriterSupport;

namespace {

// Directory offsets and sizes are stored as int32, so no written layout may reach past this value.
constexpr std::int64_t kMaxOffset = std::numeric_limits<std::int32_t>::max();

// Writes through the page cache at a growing offset.
struct TAppender {
  // Not owned; the writers close or discard it themselves.
  int Handle;
  std::int64_t At = 0;
  void Put(const void* bytes, std::size_t count) {
    if (count == 0) return;
    // Offsets pass as 32 bits; the writers check against kMaxOffset before writing, which keeps At
    // in range.
    FileM->WriteCached(Handle, bytes, static_cast<std::uint32_t>(At), static_cast<std::uint32_t>(count));
    At += static_cast<std::int64_t>(count);
  }
};

// The directory of the streams, each at its position with its size.
std::vector<std::uint8_t> OneExtentDirectory(const std::vector<const std::string*>& names,
                                             const std::vector<std::int64_t>& positions,
                                             const std::vector<std::int64_t>& sizes) {
  std::vector<std::uint8_t> directory;
  // The count of streams comes first, then one entry per stream, each with a single extent.
  AppendI32(directory, static_cast<std::int32_t>(names.size()));
  for (std::size_t i = 0; i < names.size(); ++i)
    AppendDirectoryEntry(directory, *names[i],
                         {{static_cast<std::int32_t>(positions[i]), static_cast<std::int32_t>(sizes[i])}});
  return directory;
}

}  // namespace

bool TPFile::IsJpegStoredName(const std::string& name) {
  // Names that are empty, start with ':' or contain '*' are left out of JPEG boards.
  return !name.empty() && name[0] != ':' && name.find('*') == std::string::npos;
}

std::vector<const std::string*> TPFile::JpegStreamNames() const {
  std::vector<const std::string*> names;
  // The pointers are to Streams' own keys and stay usable only while those entries exist.
  for (const auto& [name, list] : Streams)
    if (IsJpegStoredName(name)) names.push_back(&name);
  return names;
}

// ---------------------------------------------------------------- reading

void TPFile::OpenJpegBoard() {
  const long long fileSize = FileSizeOf(BackingHandle);
  std::uint8_t last[kRecognitionBytes] = {};
  TTrailer trailer;
  if (fileSize >= kRecognitionBytes &&
      ReadAt(BackingHandle, last, kRecognitionBytes, fileSize - kRecognitionBytes) == kRecognitionBytes)
    trailer = ParseTrailer(last);
  // No valid trailer, or a thumbnail size that reaches the file's end, means an ordinary JPEG.
  if (!trailer.Valid || trailer.ThumbnailSize >= fileSize) {
    // An ordinary picture: no board, no message, the status as it was.
    const std::uint8_t status = OpenStatus;
    FileM->DropPages(BackingHandle, false);
    close(BackingHandle);
    BackingHandle = -1;
    FailOpen(status);
    return;
  }
  // The "571" form is read where it lies; the older form is first copied out into a file of its
  // own.
  if (trailer.Is571) {
    if (ReadJpeg571()) BackingIsJpeg571 = true;
    return;
  }
  ReadJpeg570(trailer.ThumbnailSize);
}

bool TPFile::ReadJpeg571() {
  TLoadForm form;
  form.HeaderAt = kJpegHeaderOffset;
  form.MaxVersion = kMaxVersion571;
  LoadContainer(form);
  // Success is judged by LoadContainer leaving FileName set.
  return !FileName.empty();
}

bool TPFile::ReadJpeg570(std::uint32_t thumbnailSize) {
  const long long fileSize = std::min<long long>(FileSizeOf(BackingHandle), kMaxOffset);
  // The segments' payload, unstuffed, becomes a file of its own: the backing
  // file of the container from now on, so that the board no longer depends on
  // the JPEG file.
  int stream = -1;
  std::string streamName;
  if (!CreateTempFile(stream, streamName)) {
    FailOpen(2);
    return false;
  }
  // Segment lengths are 16 bits, so at most 65533 payload bytes ever fill this buffer.
  std::vector<std::uint8_t> payload(65536), plain;
  plain.reserve(65536);
  // The segments begin right after the thumbnail picture.
  long long at = thumbnailSize, written = 0;
  int segments = 0;
  bool damaged = false;
  while (at < fileSize) {
    std::uint8_t head[4] = {};
    const long long got = ReadAt(BackingHandle, head, 4, at);
    // The end marker closes the walk without error.
    if (got >= 2 && head[0] == 0xFF && head[1] == 0xD9) break;
    const std::uint32_t length = got == 4 ? (head[2] << 8 | head[3]) : 0;
    // Each piece must be a comment segment (0xFF 0xFE) that lies wholly inside the file. Its
    // length counts its own 2 length bytes, so 258 carries 256 payload bytes, and the next segment
    // starts 260 bytes later.
    if (got < 4 || head[0] != 0xFF || head[1] != 0xFE || length < 2 || at + 2 + length > fileSize) {
      damaged = true;
      break;
    }
    const long long count = length - 2;
    if (ReadAt(BackingHandle, payload.data(), count, at + 4) != count) {
      damaged = true;
      break;
    }
    plain.clear();
    // Each 0xFF in the payload is followed by a stuffed byte that is dropped here.
    Unstuff(payload.data(), static_cast<std::size_t>(count), plain);
    if (!WriteAt(stream, plain.data(), plain.size(), written)) {
      damaged = true;
      break;
    }
    written += static_cast<long long>(plain.size());
    at += 2 + length;
    // Example: a 1,000,000-byte file divides by 20001, so the progress runs from 0 to about 49.
    if (++segments % 64 == 0)
      UpdateProgressNoPump("JPEGﾌｧｲﾙ読込み中", static_cast<int>(at / (fileSize / 50 + 1)));
  }
  // A file with no data segments is refused as well.
  if (damaged || segments == 0) {
    ShowErrorMessage("ﾌｧｲﾙ " + FileName + " 読み込みエラー\r読み込み出来ません。");
    close(stream);
    FileM->DropPages(BackingHandle, false);
    close(BackingHandle);
    BackingHandle = -1;
    FailOpen(3);
    return false;
  }
  FileM->DropPages(BackingHandle, false);
  FileM->ForgetHandle(BackingHandle);
  if (close(BackingHandle) != 0) ShowErrorMessage("CloseHandle Err at TPFile()");
  // From here on, the temporary file is the container's backing file.
  BackingHandle = stream;
  TLoadForm form;
  form.KeepAll = true;
  form.DirectoryAfterHeader = true;
  LoadContainer(form);
  if (FileName.empty()) return false;
  // FileName is replaced by the temporary file's path only after a successful load.
  FileName = streamName;
  return true;
}

// ---------------------------------------------------------------- writing

int TPFile::SaveJpeg571(const std::string& path, const TImg* thumbnail) {
  TMessagePumpBlock pumpBlock;
  SavePath = path;
  // Writing over the container's own file needs a writable open; another path must not be held
  // open by someone else.
  const bool own = IsOwnFile(path);
  if (own && OpenedReadOnly) {
    ShowInfoMessage("ﾌｧｲﾙ " + FileName + "\rは読み込み専用で開かれているため書き込み出来ません。\r別名で保存下さい。");
    return -1;
  }
  if (!own && HeldByAnother(path)) {
    ShowErrorMessage("ﾌｧｲﾙ " + path + " が開けません。");
    return -1;
  }
  Prepare();
  // A limited thumbnail keeps the front small enough for the data to start at kDataStart571.
  const std::vector<std::uint8_t> picture = EncodeThumbnail(thumbnail, true);
  const std::vector<const std::string*> names = JpegStreamNames();
  const std::size_t count = names.size();
  const std::int64_t dirSize = OneExtentDirectorySize(names);

  // Written beside the target and moved over it once complete; over the
  // container's own file the container then reads from the new file.
  TFileBeside target = CreateFileBeside(path);
  if (target.Handle < 0) {
    ShowErrorMessage(CreateFailedMessage(path, errno));
    return -1;
  }
  // On failure, cached pages are dropped without write-back, the handle is forgotten and the file
  // beside is discarded, so the target stays untouched.
  auto fail = [&](const std::string& message) {
    ShowErrorMessage(message);
    FileM->DropPages(target.Handle, false);
    FileM->ForgetHandle(target.Handle);
    DiscardFileBeside(target);
    return -1;
  };

  TAppender out{target.Handle};
  const std::vector<std::uint8_t> front = MakeFront571(picture);
  out.Put(front.data(), front.size());
  // The data streams start at kDataStart571; the gap after the front is filled with zeros.
  std::vector<std::uint8_t> zeros(static_cast<std::size_t>(kDataStart571 - out.At), 0);
  out.Put(zeros.data(), zeros.size());

  std::vector<std::int64_t> positions(count), sizes(count);
  std::vector<std::uint8_t> buffer(kCopyPiece);
  for (std::size_t i = 0; i < count; ++i) {
    if (i % 100 == 0) UpdateProgressNoPump("保存ﾃﾞｰﾀ作成中", static_cast<int>(i * 100 / count));
    const TExtentList& list = *Streams.at(*names[i]);
    positions[i] = out.At;
    sizes[i] = list.Size();
    // Checked before each copy, counting the directory and trailer still to come, so every stored
    // offset fits int32.
    if (out.At + sizes[i] + dirSize + kTrailerSize > kMaxOffset) return fail("ﾌｧｲﾙが大きすぎます");
    CopyStreamData(*this, list, buffer, [&](const std::uint8_t* bytes, std::uint32_t n) { out.Put(bytes, n); });
    // A file that refuses its pages ends the copy at once.
    if (const int error = FileM->WriteError(target.Handle); error != 0) return fail(WriteFailedMessage(path, error));
  }
  // The directory follows the last stream, and the trailer follows the directory.
  const std::int64_t dirOffset = out.At;
  const std::vector<std::uint8_t> directory = OneExtentDirectory(names, positions, sizes);
  out.Put(directory.data(), directory.size());
  const std::vector<std::uint8_t> trailer = MakeTrailer(kText571, static_cast<std::uint32_t>(picture.size()));
  out.Put(trailer.data(), trailer.size());
  const std::int64_t end = out.At;

  // Written last, at kJpegHeaderOffset, once the directory's offset is known.
  std::array<std::uint8_t, kHeaderSize> header = Header;
  std::memcpy(header.data() + kTagOffset, kTag571, kTagSize);
  PutI32(header.data() + kDirOffsetField, static_cast<std::int32_t>(dirOffset));
  PutI32(header.data() + kDirSizeField, static_cast<std::int32_t>(dirSize));
  FileM->WriteCached(target.Handle, header.data(), kJpegHeaderOffset, kHeaderSize);

  // Order: source read errors first, then write-back of the cached pages, then trimming the file
  // to end and moving it into place.
  int error = SourceReadError(*this);
  if (error == 0) error = FileM->DropPages(target.Handle, true);
  if (error == 0 && (ftruncate(target.Handle, end) != 0 || !MoveIntoPlace(target))) error = errno;
  if (error != 0) return fail(WriteFailedMessage(path, error));
  // For another path the container keeps its own backing file, and the new file is simply closed.
  if (!own) {
    FileM->ForgetHandle(target.Handle);
    close(target.Handle);
    return 0;
  }
  // For its own path the container switches to the new file, with the new header, version and
  // stream positions.
  Header = header;
  DataVersion = kVersion571;
  AdoptWrittenFile(target.Handle, path, names, positions, sizes, end, dirOffset, dirSize);
  BackingIsJpeg571 = true;
  return 0;
}

int TPFile::SaveJpeg571InPlace(const TImg* thumbnail) {
  TMessagePumpBlock pumpBlock;
  TJpegFrame frame;
  const std::vector<std::uint8_t> picture = EncodeThumbnail(thumbnail, true);
  frame.Front = MakeFront571(picture);
  frame.Trailer = MakeTrailer(kText571, static_cast<std::uint32_t>(picture.size()));
  // Only the front and trailer are built here; RewriteInPlace writes them around the existing
  // data.
  return RewriteInPlace(&frame);
}

int TPFile::SaveJpeg570(const std::string& path, const TImg* thumbnail) {
  TMessagePumpBlock pumpBlock;
  SavePath = path;
  if (!IsOwnFile(path) && HeldByAnother(path)) {
    ShowErrorMessage("ﾌｧｲﾙ " + path + " が開けません。");
    return -1;
  }
  Prepare();
  const std::vector<std::uint8_t> picture = EncodeThumbnail(thumbnail, false);
  const std::vector<const std::string*> names = JpegStreamNames();
  const std::size_t count = names.size();
  const std::int64_t dirSize = OneExtentDirectorySize(names);

  // Every offset of the container stream is known before anything is
  // written, so header and directory go out once, with their final values.
  std::vector<std::int64_t> positions(count), sizes(count);
  // Positions are offsets in the container stream (header, directory, then the streams), not
  // offsets in the JPEG file.
  std::int64_t at = kHeaderSize + dirSize;
  for (std::size_t i = 0; i < count; ++i) {
    positions[i] = at;
    sizes[i] = Streams.at(*names[i])->Size();
    at += sizes[i];
  }
  // The stuffed stream is up to twice as long, behind the picture.
  if (static_cast<std::int64_t>(picture.size()) + 2 * at + at / kSegmentPayload * 4 + 65536 > kMaxOffset) {
    ShowErrorMessage("ﾌｧｲﾙが大きすぎます");
    return -1;
  }
  std::array<std::uint8_t, kHeaderSize> header = Header;
  std::memcpy(header.data() + kTagOffset, kNativeTag, kTagSize);
  PutI32(header.data() + kDirSizeField, static_cast<std::int32_t>(dirSize));
  // The directory offset names the file position after the header's own
  // stuffed bytes, which depend on that value: the first value that repeats.
  std::uint32_t dirAt = static_cast<std::uint32_t>(picture.size() + 4 + kHeaderSize);
  for (int round = 0; round < 8; ++round) {
    PutI32(header.data() + kDirOffsetField, static_cast<std::int32_t>(dirAt));
    const std::uint32_t next = static_cast<std::uint32_t>(picture.size() + 4 + StuffedSize(header.data(), kHeaderSize));
    if (next == dirAt) break;
    dirAt = next;
  }
  // The directory holds container-stream offsets, which stuffing does not change.
  const std::vector<std::uint8_t> directory = OneExtentDirectory(names, positions, sizes);

  TFileBeside target = CreateFileBeside(path);
  if (target.Handle < 0) {
    ShowErrorMessage(CreateFailedMessage(path, errno));
    return -1;
  }
  TAppender out{target.Handle};
  out.Put(picture.data(), picture.size());
  TSegmentWriter segments([&](const std::uint8_t* bytes, std::size_t n) { out.Put(bytes, n); });
  // Header and directory pass through the same segment writer as the data, so stuffing and segment
  // breaks apply to them too.
  segments.Put(header.data(), header.size());
  segments.Put(directory.data(), directory.size());
  std::vector<std::uint8_t> buffer(kCopyPiece);
  for (std::size_t i = 0; i < count; ++i) {
    if (i % 100 == 0) UpdateProgressNoPump("保存ﾃﾞｰﾀ作成中", static_cast<int>(i * 100 / count));
    CopyStreamData(*this, *Streams.at(*names[i]), buffer,
                   [&](const std::uint8_t* bytes, std::uint32_t n) { segments.Put(bytes, n); });
    // A file that refuses its pages ends the copy; the write-back below says why.
    if (FileM->WriteError(target.Handle) != 0) break;
  }
  // Pads the last segment with zeros to the full payload length.
  segments.Finish();
  const std::vector<std::uint8_t> trailer = MakeTrailer(kText570, static_cast<std::uint32_t>(picture.size()));
  out.Put(trailer.data(), trailer.size());

  int error = SourceReadError(*this);
  if (error == 0) error = FileM->DropPages(target.Handle, true);
  if (error == 0 && (ftruncate(target.Handle, out.At) != 0 || !MoveIntoPlace(target))) error = errno;
  // The pages are dropped on success as well as on failure; the handle is forgotten either way.
  FileM->DropPages(target.Handle, false);
  FileM->ForgetHandle(target.Handle);
  if (error != 0) {
    DiscardFileBeside(target);
    ShowErrorMessage(WriteFailedMessage(path, error));
    return -1;
  }
  // The container keeps reading from its present backing file, even when path is its own.
  close(target.Handle);
  return 0;
}
