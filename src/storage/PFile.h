#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

class TImg;
class TMemoryStream;

// One piece of a stream. A positive length lies in the backing file at the
// offset, a negative one (absolute value, at most 4096) in the temp file at a
// block start. An empty piece has offset 0.
struct TExtent {
  std::int32_t Offset = 0;
  std::int32_t Length = 0;

  bool InTemp() const { return Length < 0; }
  std::int64_t Bytes() const { return Length < 0 ? -static_cast<std::int64_t>(Length) : Length; }
  bool operator==(const TExtent&) const = default;
};

// The extents of one stream. The stream table and every handle on the stream
// share it; when the container removes the stream it empties the list and
// marks it removed, so a handle left on it reads nothing and writes nothing
// instead of touching freed memory.
struct TExtentList {
  std::vector<TExtent> Extents;
  // Ends[i] is the stream offset at which extent i ends.
  std::vector<std::int64_t> Ends;
  bool Removed = false;
  // Counts the changes of the stream's bytes or places: a handle's copy of
  // bytes it read ahead is good while the count is what it was.
  std::uint64_t Changes = 0;

  std::int64_t Size() const { return Ends.empty() ? 0 : Ends.back(); }
  // Recomputes Ends from extent `from` on.
  void UpdateEnds(std::size_t from = 0);
};

// The stream table. Names are ordered by code point (byte order of UTF-8).
using TStreamTable = std::map<std::string, std::shared_ptr<TExtentList>>;

// Open status of the last container constructed (program-wide).
// 0 opened, 1 cannot open or opened elsewhere for sharing, 2 temp file error,
// 3 format or version error, 4 in use by another program.
extern std::uint8_t OpenStatus;
// With OpenStatus 1 because another instance shares the board: the share
// marker file that was found, for the start-up code to take as the document.
extern std::string OpenShareMarkerPath;

// What the container needs of the board root that owns it (the part tree
// implements it).
class TPFileRoot {
 public:
  virtual ~TPFileRoot() = default;
  virtual int PageCount() const = 0;
  // Writes pending image edits into their streams before empty streams go.
  virtual void CommitImageEdits() = 0;
  // Streams of the board were removed: part handles must be reopened.
  virtual void ReopenStreams() = 0;
};

// A board container: named byte streams stored in one file. Changes go block
// by block into a private temp file; the file read from (the backing file) is
// only written by the savers.
class TPFile {
 public:
  static constexpr int kHeaderSize = 4096;
  static constexpr int kBlockSize = 4096;
  // Offsets are 32-bit: at most this many 4 KB blocks in either file.
  static constexpr std::uint32_t kMaxBlocks = 524288;
  // A writer's answer for offsets that would pass 2 GB (errno values are positive).
  static constexpr int kTooLarge = -1;

  // Opens the native container at path, or creates a new empty one for an
  // empty path. Never throws: failure shows as an empty FileName and OpenStatus.
  explicit TPFile(const std::string& path);
  // A container whose backing file is a temp copy of a native image.
  static std::unique_ptr<TPFile> CreateFromStream(std::span<const std::uint8_t> image);
  ~TPFile();
  TPFile(const TPFile&) = delete;
  TPFile& operator=(const TPFile&) = delete;

  bool Exists(const std::string& name) const;
  // The stream's extent list; a missing stream is added empty first.
  std::shared_ptr<TExtentList> GetExtentList(const std::string& name);
  // True when list is the current list of a stream in the table.
  bool HoldsList(const std::string& name, const TExtentList* list) const;

  void RenameStream(const std::string& oldName, const std::string& newName);
  // Moves every stream under "old!" and "old/" to the new path.
  void RenameObjectStreams(const std::string& oldPath, const std::string& newPath);
  // Removes the streams under "path!" (and "path/" with descendants); answers
  // whether any was removed (the caller then reopens the part's handles).
  bool DeleteObjectStreams(const std::string& path, bool withDescendants);
  void PurgeTemporaryStreams();
  void DropEmptyStreams();

  // Writes the fixed icon fields and the 2176 bytes of colour table, pixel
  // rows and mask made from the board's 32x32 icon.
  void SetHeaderIcon(std::span<const std::uint8_t, 2176> iconBits);
  void WriteRuntimeMarker();
  // Writes back and drops the cached pages of both files.
  void FlushCache();
  // A new empty file in the program's temp folder; empty (with a message) on failure.
  static std::string MakeTempName();

  // Native writers. SaveNative: 0 saved, -1 not written, -2 refused or not
  // moved into place. SaveInPlace: 0 saved, 1 failed, 4 a full save is needed.
  int SaveNative(const std::string& path, bool adopt, std::int32_t start = 0, int handle = -1);
  int SaveToStream(TMemoryStream& stream);
  int SaveInPlace();

  // JPEG boards: a JPEG picture any viewer shows, carrying the container.
  // thumbnail may be null (a blank picture is stored). SaveJpeg571 and
  // SaveJpeg570: 0 written, -1 not written; SaveJpeg571InPlace: 0 or 1 failed.
  int SaveJpeg571(const std::string& path, const TImg* thumbnail);
  int SaveJpeg571InPlace(const TImg* thumbnail);
  int SaveJpeg570(const std::string& path, const TImg* thumbnail);
  // A copy of the program (the bytes before any board it carries already)
  // with the marker block and the container appended: 0 written, 1 program
  // missing, 2 copying failed. program is this program's own file unless a
  // caller names another.
  int SaveExe(const std::string& path, const std::string& program = {});

  // Temp blocks: lowest free block (from a given word of the bitmap on), or
  // -1 when the temp file is full. A block shared by several streams is
  // freed when its last holder lets it go.
  std::int32_t AllocTempBlock(std::size_t fromWord = 0);
  void FreeTempBlock(std::int32_t block);
  void ShareTempBlock(std::int32_t block) { ++SharedBlocks[block]; }
  bool IsSharedBlock(std::int32_t block) const { return SharedBlocks.count(block) != 0; }
  // Frees the temp blocks of a list and empties it.
  void ClearList(TExtentList& list);

  std::uint8_t ReadOnly = 0;
  TPFileRoot* Root = nullptr;
  std::string SourcePath;
  std::string FileName;
  std::string TempFileName;
  std::string SavePath;
  std::array<std::uint8_t, kHeaderSize> Header{};
  std::int32_t TruncateAt = -1;
  int BackingHandle = -1;
  int TempHandle = -1;
  std::vector<std::uint32_t> TempBlocks;
  // Temp blocks held by more than one stream: the holders beyond the first.
  // No stream writes into such a block; it takes a copy of its own first.
  std::unordered_map<std::int32_t, std::int32_t> SharedBlocks;
  std::uint8_t OpenedReadOnly = 0;
  TStreamTable Streams;
  std::uint8_t IsExe = 0;
  std::int32_t DataVersion = 1000;
  std::array<std::uint8_t, 24> ExeState{};
  // The backing file is a JPEG board of data version 5.71: its header lies
  // behind the picture and only SaveJpeg571InPlace may rewrite it in place.
  bool BackingIsJpeg571 = false;

  // Some of the board's bytes could not be read as they were written. The
  // first reader that failed has told the user, once for the board; saves
  // never go back over SourcePath but to SaveAsidePath, a new dated name
  // beside it, which that message named.
  bool ReadFailed = false;
  std::string SaveAsidePath;
  // What a reader could not read (a sentence naming the part, the page or the
  // setting); the first call reports, later ones only add to nothing.
  void NoteReadError(const std::string& what);

 private:
  struct TFromImage {};
  TPFile(TFromImage, std::span<const std::uint8_t> image);

  void Construct();
  bool CreateTempFile(int& handle, std::string& name);
  void OpenByName(const std::string& path);
  // Whether the backing file starts as a program does (read through the cache).
  bool IsElfStart();
  // Opens path as the backing file; size: its size.
  bool OpenBacking(const std::string& path, long long& size);
  struct TLoadForm {
    std::uint64_t Start = 0;        // directory offsets and extents count from here
    std::uint64_t HeaderAt = 0;
    std::int32_t MaxVersion = 1000;
    bool FromImage = false;         // a memory image: UTF-8 names, its own version message
    bool KeepAll = false;           // no entry is dropped
    bool DirectoryAfterHeader = false;  // the header's directory offset is not used
    long long FileSize = -1;        // the backing file's size when known, else -1
  };
  void LoadContainer(const TLoadForm& form);
  void OpenJpegBoard();
  bool ReadJpeg571();
  bool ReadJpeg570(std::uint32_t thumbnailSize);
  struct TJpegFrame {
    std::vector<std::uint8_t> Front;    // picture, filler segment and end mark
    std::vector<std::uint8_t> Trailer;
  };
  int RewriteInPlace(const TJpegFrame* jpeg);
  // The streams a JPEG board carries, in table order: not those set aside
  // under ':' names nor temporary ones.
  static bool IsJpegStoredName(const std::string& name);
  std::vector<const std::string*> JpegStreamNames() const;
  void AdoptWrittenFile(int target, const std::string& path, const std::vector<const std::string*>& names,
                        const std::vector<std::int64_t>& offsets, const std::vector<std::int64_t>& sizes,
                        std::int64_t truncateAt, std::int64_t dirOffset, std::int64_t dirSize);
  void FailOpen(std::uint8_t status);
  std::shared_ptr<TExtentList> TakeOut(const std::string& name);
  void PutIn(const std::string& name, std::shared_ptr<TExtentList> list);
  void RemoveStream(TStreamTable::iterator it);
  bool IsOwnFile(const std::string& path) const;
  void Prepare();
  void RememberCommitted(std::int64_t dirOffset, std::int64_t dirSize);
  // Writes back the handle's pages and flushes the file to disk: 0 or errno.
  int FlushHandle(int handle);
  // What WriteNativeLayout wrote: the streams in table order, where each
  // one's data begin (counted from the container's start) and how long they
  // are, the end of the data and the directory's size.
  struct TNativeImage {
    std::vector<const std::string*> Names;
    std::vector<std::int64_t> Positions;
    std::vector<std::int64_t> Sizes;
    std::int64_t End = 0;
    std::int64_t DirSize = 0;
  };
  // The container in the native layout into target from start on, flushed
  // to disk and cut after its data: 0, kTooLarge, or the errno of the
  // failure (a page the file refused, a source that could not be read).
  int WriteNativeLayout(int target, std::int32_t start, TNativeImage& image);

  // Backing-file extents of the directory on disk and the directory itself:
  // an in-place save must not overwrite them until its header is written.
  std::vector<TExtent> Committed;
};
