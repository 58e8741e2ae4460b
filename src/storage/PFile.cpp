#include "storage/PFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "core/Messages.h"
#include "platform/PosixFile.h"
#include "storage/ContainerFormat.h"
#include "storage/ExeLayout.h"
#include "storage/FileM.h"
#include "storage/UnusableFile.h"

using namespace ContainerFormat;

std::uint8_t OpenStatus = 0;
std::string OpenShareMarkerPath;

namespace {

const char kTempCreateError[] = "一時ﾌｧｲﾙの作成が出来ません。";

std::string LowerExtension(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

// The temp file of a container closed without a byte in it, kept open for
// the next board this process opens: making a temp file and dropping it are
// a fifth of the cost of opening a board. Only the process that kept it takes
// it: a child forked since shares it with its parent. It is kept for the
// TMPDIR it was made under.
struct TSpareTempFile {
  int Handle = -1;
  pid_t Owner = 0;
  std::string Name;
  std::string TempBase;
};

TSpareTempFile& SpareTempFile() {
  static TSpareTempFile spare;
  return spare;
}

std::string TempBaseNow() {
  const char* base = std::getenv("TMPDIR");
  return base ? base : "";
}

bool TakeSpareTempFile(int& handle, std::string& name) {
  TSpareTempFile& spare = SpareTempFile();
  if (spare.Handle < 0 || spare.Owner != getpid() || spare.TempBase != TempBaseNow()) return false;
  handle = std::exchange(spare.Handle, -1);
  name = spare.Name;
  return true;
}

// Keeps an empty temp file as the spare, or closes it; false when a close
// failed. A spare of another TMPDIR, or a forked child's copy of its parent's,
// gives way.
bool ReleaseTempFile(int handle, const std::string& name) {
  TSpareTempFile& spare = SpareTempFile();
  const pid_t self = getpid();
  const std::string base = TempBaseNow();
  if ((spare.Handle >= 0 && spare.Owner == self && spare.TempBase == base) || FileSizeOf(handle) != 0)
    return close(handle) == 0;
  if (spare.Handle >= 0) close(spare.Handle);
  spare = {handle, self, name, base};
  return true;
}

// The program's temp folder as last found, asked again when the TMPDIR it
// came from changed or a file could not be made in it.
const std::string& KnownTempFolder(bool askAgain) {
  static std::string folder, base;
  const std::string now = TempBaseNow();
  if (askAgain || folder.empty() || base != now) {
    folder = ProgramTempFolder();
    base = now;
  }
  return folder;
}

// A temp file without a name in the program's temp folder, which vanishes
// when it is closed or the program dies; the folder is what a message can
// name. One call, where a named file costs a name to make up, a create and
// an unlink on every open of a board. False (and nothing said) where the
// file system has no such files.
bool OpenNamelessTempFile(int& handle, std::string& name) {
  if (TakeSpareTempFile(handle, name)) return true;
  for (const bool askAgain : {false, true}) {
    const std::string& folder = KnownTempFolder(askAgain);
    if (folder.empty()) continue;
    handle = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (handle >= 0) {
      name = folder;
      return true;
    }
  }
  return false;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// Names of the streams under a prefix, in table order.
std::vector<std::string> NamesUnder(const TStreamTable& streams, const std::string& prefix) {
  std::vector<std::string> names;
  for (auto it = streams.lower_bound(prefix); it != streams.end() && StartsWith(it->first, prefix); ++it)
    names.push_back(it->first);
  return names;
}

// The decoded-frame cache of an image part: path "!" frame number "i".
bool IsFrameCacheName(const std::string& name) {
  std::size_t bang = name.find('!');
  if (bang == std::string::npos || name.size() < bang + 3 || name.back() != 'i') return false;
  for (std::size_t i = bang + 1; i + 1 < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

// The drawing layer of a page that no longer exists.
bool IsStaleDrawData(const std::string& name, int pageCount) {
  if (name.find("DrawData.") == std::string::npos || name.size() <= 9) return false;
  std::size_t i = 9;
  bool negative = false;
  if (name[i] == '-') {
    negative = true;
    ++i;
  }
  if (i >= name.size() || name[i] < '0' || name[i] > '9') return false;
  long long value = 0;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && value < (1LL << 40); ++i)
    value = value * 10 + (name[i] - '0');
  return negative || value >= pageCount;
}

}  // namespace

void TExtentList::UpdateEnds(std::size_t from) {
  ++Changes;
  Ends.resize(Extents.size());
  if (from > Extents.size()) from = Extents.size();
  std::int64_t end = from == 0 ? 0 : Ends[from - 1];
  for (std::size_t i = from; i < Extents.size(); ++i) {
    end += Extents[i].Bytes();
    Ends[i] = end;
  }
}

// ---------------------------------------------------------------- opening

TPFile::TPFile(const std::string& path) { OpenByName(path); }

std::unique_ptr<TPFile> TPFile::CreateFromStream(std::span<const std::uint8_t> image) {
  return std::unique_ptr<TPFile>(new TPFile(TFromImage{}, image));
}

void TPFile::Construct() {
  Root = nullptr;
  TruncateAt = -1;
  InitHeader(Header.data());
  OpenStatus = 0;
  OpenShareMarkerPath.clear();
  DataVersion = 1000;
  ExeState.fill(0);
  Streams.clear();
  TempBlocks.clear();
  SharedBlocks.clear();
  BackingHandle = -1;
  TempHandle = -1;
}

bool TPFile::CreateTempFile(int& handle, std::string& name) {
  std::string folder = ProgramTempFolder();
  if (folder.empty()) {
    ShowErrorMessage(kTempCreateError);
    return false;
  }
  std::string pattern = folder + "/BRRXXXXXX";
  handle = mkostemp(pattern.data(), O_CLOEXEC);
  if (handle < 0) {
    ShowErrorMessage(kTempCreateError);
    return false;
  }
  // Unlinked at once: the file vanishes when it is closed or the program dies.
  unlink(pattern.c_str());
  name = pattern;
  return true;
}

void TPFile::FailOpen(std::uint8_t status) {
  FileName.clear();
  ReadOnly = 0;
  OpenStatus = status;
}

void TPFile::OpenByName(const std::string& path) {
  ReadOnly = access(path.c_str(), W_OK) != 0 ? 1 : 0;
  SourcePath = FileName = SavePath = path;
  std::string ext = LowerExtension(path);
  IsExe = (ext == ".exe" || ext == ".bak") ? 1 : 0;
  const bool jpeg = ext == ".jpg" || ext == ".jpeg";
  Construct();
  if (!OpenNamelessTempFile(TempHandle, TempFileName) && !CreateTempFile(TempHandle, TempFileName)) {
    FailOpen(2);
    return;
  }
  FileM->MarkStrict(TempHandle);
  long long fileSize = 0;
  if (!path.empty()) {
    if (!OpenBacking(path, fileSize)) return;
    // Programs here have no extension: an ELF file is a stand-alone
    // executable too, opened read-only and without the lock. The file open
    // already tells, without opening it once more to look; the read brings
    // in the page that holds the header of a board.
    if (!IsExe && IsElfStart()) {
      FileM->DropPages(BackingHandle, false);
      FileM->ForgetHandle(BackingHandle);
      close(BackingHandle);
      BackingHandle = -1;
      IsExe = 1;
      if (!OpenBacking(path, fileSize)) return;
    }
    // What a save of this board left when it was killed goes once the board
    // shows: listing its folder would cost the open a third of its time.
    FileM->SweepBesideLater(path);
  }
  if (jpeg && BackingHandle >= 0) {
    OpenJpegBoard();
    return;
  }
  // A stand-alone executable holds its container behind a marker; without
  // one the container starts at the end.
  long long start = 0;
  if (IsExe) {
    long long marker = FindExeMarker(BackingHandle, fileSize);
    start = marker < 0 ? fileSize : marker + kExeMarkerBlock;
    if (marker >= 0 && start <= fileSize) ReadExeState(BackingHandle, marker, ExeState);
  }
  if (start >= fileSize) {
    FailOpen(3);
    return;
  }
  TLoadForm form;
  form.Start = form.HeaderAt = static_cast<std::uint64_t>(start);
  form.FileSize = fileSize;
  LoadContainer(form);
}

bool TPFile::IsElfStart() {
  char magic[4] = {};
  FileM->ReadCached(BackingHandle, magic, 0, sizeof magic);
  return StartsAsElf(magic);
}

bool TPFile::OpenBacking(const std::string& path, long long& size) {
  int fd = -1;
  bool locked = false;
  // The opens for reading do not wait for a writer when the path is a
  // pipe: it is refused below as no regular file. (A regular file reads
  // the same without blocking as with it.)
  if (IsExe) {
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    OpenedReadOnly = 1;
  } else {
    fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
      OpenedReadOnly = 0;
      // Every instance holds this lock on the boards it has open for writing.
      if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        close(fd);
        fd = -1;
        locked = true;
      }
    } else if (errno != EISDIR) {
      fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      OpenedReadOnly = 1;
    }
  }
  struct stat st;
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd);
    fd = -1;
  }
  if (fd >= 0) {
    BackingHandle = fd;
    size = st.st_size;
    return true;
  }
  if (locked) {
    std::string marker = ReplaceExtension(path, ".tmn");
    if (access(marker.c_str(), F_OK) == 0) {
      OpenShareMarkerPath = marker;
      FailOpen(1);
    } else {
      ShowInfoMessage("ﾌｧｲﾙ " + path + " が開けません。\rこのﾌｧｲﾙは、他のｱﾌﾟﾘｹｰｼｮﾝが使用中です。");
      FailOpen(4);
    }
  } else {
    ShowErrorMessage(CannotOpenFileMessage(path, WhyUnusable(path)));
    FailOpen(1);
  }
  return false;
}

TPFile::TPFile(TFromImage, std::span<const std::uint8_t> image) {
  IsExe = 0;
  OpenedReadOnly = 0;
  Construct();
  int backing = -1;
  std::string backingName;
  if (!CreateTempFile(TempHandle, TempFileName) || !CreateTempFile(backing, backingName)) {
    FailOpen(2);
    return;
  }
  FileM->MarkStrict(TempHandle);
  BackingHandle = backing;
  FileName = backingName;
  if (!WriteAt(backing, image.data(), static_cast<long long>(image.size()), 0)) {
    ShowErrorMessage("一時ﾌｧｲﾙ " + backingName + " が開けません。");
    FailOpen(2);
    return;
  }
  ReadOnly = 1;
  TLoadForm form;
  form.FromImage = form.KeepAll = true;
  LoadContainer(form);
}

void TPFile::LoadContainer(const TLoadForm& form) {
  const std::uint64_t start = form.Start;
  const bool fromImage = form.FromImage;
  const std::string name = FileName;
  auto refuse = [&](const std::string& message) {
    if (!message.empty()) ShowErrorMessage(message);
    Streams.clear();
    Header.fill(0);
    FailOpen(3);
    FileM->DropPages(BackingHandle, false);
    FileM->ForgetHandle(BackingHandle);
    close(BackingHandle);
    BackingHandle = -1;
  };
  const std::string readError = name + "\r読み込みｴﾗｰが発生しました。";
  // Offsets are 32-bit: nothing past 2 GB belongs to a container.
  std::uint64_t fileSize = std::min<std::uint64_t>(form.FileSize >= 0 ? form.FileSize : FileSizeOf(BackingHandle),
                                                   std::numeric_limits<std::int32_t>::max());
  // A file with no board's tag anywhere (a text, a picture given a board's
  // name) is no board at all; one with it lost its header. Only a refusal
  // looks for the tag: a board that opens is not read twice.
  const auto noHeader = [&] {
    const bool noBoard = form.HeaderAt == 0 && !fromImage && !CarriesBoardTag(BackingHandle);
    return readError + (noBoard ? "\r\rﾎﾞｰﾄﾞのﾌｧｲﾙではありません。" : "\r\rﾊﾞｰｼﾞｮﾝ情報が読込めません。");
  };
  if (form.HeaderAt + kHeaderSize > fileSize) {
    refuse(noHeader());
    return;
  }
  FileM->ReadCached(BackingHandle, Header.data(), static_cast<std::uint32_t>(form.HeaderAt), kHeaderSize);
  if (!HasTag(Header.data()) || FileM->TakeReadError(BackingHandle) != 0) {
    refuse(noHeader());
    return;
  }
  DataVersion = TagVersion(Header.data());
  if (DataVersion > form.MaxVersion) {
    refuse(readError + "\r\r新しいﾊﾞｰｼﾞｮﾝ Ver. " + std::to_string(DataVersion) +
           (fromImage ? " で作成されています。\r" : " で作成されたﾌｧｲﾙです。\r") +
           "最新バージョンのｱﾌﾟﾘｹｰｼｮﾝをご使用下さい。");
    return;
  }
  if (DataVersion == 0 && !TagIs(Header.data(), kOldDefaultsTag)) ResetSettingsWords(Header.data());

  std::int32_t dirOffset = GetI32(Header.data() + kDirOffsetField);
  std::int32_t dirSize = GetI32(Header.data() + kDirSizeField);
  if (form.DirectoryAfterHeader) {
    dirOffset = kHeaderSize;
    dirSize = static_cast<std::int32_t>(fileSize - start - kHeaderSize);
  }
  std::vector<TDirectoryEntry> entries;
  TDirectoryRead read = TDirectoryRead::Damaged;
  const std::uint64_t dirStart = start + static_cast<std::uint64_t>(std::max(dirOffset, 0));
  if (dirOffset >= 0 && dirSize >= 0 && dirStart <= fileSize) {
    TDirectoryLimits limits;
    // A file cut short may end inside its directory (an in-place save puts
    // the directory last).
    limits.Size = std::min<std::uint64_t>(static_cast<std::uint64_t>(dirSize), fileSize - dirStart);
    limits.DirectoryCut = limits.Size < static_cast<std::uint64_t>(dirSize);
    limits.Start = start;
    limits.FileSize = fileSize;
    limits.DataVersion = DataVersion;
    limits.Utf8Only = fromImage;
    read = ParseDirectory(
        [&](std::uint64_t offset, void* destination, std::uint32_t count) {
          FileM->ReadCached(BackingHandle, destination, static_cast<std::uint32_t>(dirStart + offset), count);
        },
        limits, entries);
    if (FileM->TakeReadError(BackingHandle) != 0) read = TDirectoryRead::Damaged;
    dirSize = static_cast<std::int32_t>(limits.Size);
  }
  if (read == TDirectoryRead::Damaged) {
    refuse(readError);
    return;
  }

  Committed.clear();
  if (dirSize > 0) Committed.push_back({static_cast<std::int32_t>(start + dirOffset), dirSize});
  for (TDirectoryEntry& entry : entries) {
    for (const TExtent& e : entry.Extents)
      if (e.Length > 0) Committed.push_back(e);
    if (!form.KeepAll && (entry.Name.empty() || entry.Name[0] == ':' || entry.Name[0] == '*')) continue;
    if (DataVersion < 800) {
      std::size_t semi = entry.Name.find(';');
      if (semi != std::string::npos) {
        entry.Name[semi] = '!';
        entry.Name.erase(std::remove(entry.Name.begin() + semi + 1, entry.Name.end(), ';'), entry.Name.end());
      }
    }
    auto list = std::make_shared<TExtentList>();
    list->Extents = std::move(entry.Extents);
    list->UpdateEnds();
    // A name stored twice: the first entry wins.
    Streams.emplace(std::move(entry.Name), std::move(list));
  }
  if (read == TDirectoryRead::CutShort)
    NoteReadError("ﾌｧｲﾙの終わりが欠けています。残っている部分を開きます。");
}

TPFile::~TPFile() {
  if (FileM) FileM->ClosePFile(this);
  if (BackingHandle >= 0) {
    if (FileM) FileM->DropPages(BackingHandle, true);
    if (TruncateAt != -1 && !OpenedReadOnly) (void)ftruncate(BackingHandle, TruncateAt);
    if (close(BackingHandle) != 0) ShowErrorMessage("CloseHandle Err at ~TPFile()");
  }
  if (TempHandle >= 0) {
    if (FileM) FileM->DropPages(TempHandle, false);
    if (!ReleaseTempFile(TempHandle, TempFileName)) ShowErrorMessage("一時ファイルのCloseに失敗しました。");
  }
  // Handles that outlive the container see removed, empty streams.
  for (auto& [name, list] : Streams) {
    list->Removed = true;
    list->Extents.clear();
    list->Ends.clear();
  }
}

// ---------------------------------------------------------------- stream table

bool TPFile::Exists(const std::string& name) const { return Streams.count(name) != 0; }

std::shared_ptr<TExtentList> TPFile::GetExtentList(const std::string& name) {
  auto& slot = Streams[name];
  if (!slot) slot = std::make_shared<TExtentList>();
  return slot;
}

bool TPFile::HoldsList(const std::string& name, const TExtentList* list) const {
  auto it = Streams.find(name);
  return it != Streams.end() && it->second.get() == list;
}

std::shared_ptr<TExtentList> TPFile::TakeOut(const std::string& name) {
  auto it = Streams.find(name);
  if (it == Streams.end()) return nullptr;
  auto list = std::move(it->second);
  Streams.erase(it);
  return list;
}

void TPFile::PutIn(const std::string& name, std::shared_ptr<TExtentList> list) {
  auto it = Streams.find(name);
  if (it != Streams.end()) {
    ClearList(*it->second);
    it->second->Removed = true;
    it->second = std::move(list);
  } else {
    Streams.emplace(name, std::move(list));
  }
}

void TPFile::RemoveStream(TStreamTable::iterator it) {
  ClearList(*it->second);
  it->second->Removed = true;
  Streams.erase(it);
}

void TPFile::RenameStream(const std::string& oldName, const std::string& newName) {
  if (oldName == newName || !Exists(oldName)) return;
  PutIn(newName, TakeOut(oldName));
}

void TPFile::RenameObjectStreams(const std::string& oldPath, const std::string& newPath) {
  if (oldPath == newPath) return;
  // All are taken out before any is put back, so that a new path below the
  // old one (A to A/B) cannot overwrite a stream still waiting to move.
  std::vector<std::pair<std::string, std::shared_ptr<TExtentList>>> moving;
  for (const char* separator : {"!", "/"})
    for (const std::string& name : NamesUnder(Streams, oldPath + separator))
      moving.emplace_back(newPath + name.substr(oldPath.size()), TakeOut(name));
  for (auto& [name, list] : moving) PutIn(name, std::move(list));
}

bool TPFile::DeleteObjectStreams(const std::string& path, bool withDescendants) {
  std::vector<std::string> names = NamesUnder(Streams, path + "!");
  if (withDescendants) {
    std::vector<std::string> below = NamesUnder(Streams, path + "/");
    names.insert(names.end(), below.begin(), below.end());
  }
  for (const std::string& name : names) RemoveStream(Streams.find(name));
  return !names.empty();
}

void TPFile::PurgeTemporaryStreams() {
  if (!Root) return;
  int pages = Root->PageCount();
  for (auto& [name, list] : Streams) {
    if (name.find_first_of("*?") != std::string::npos || IsFrameCacheName(name) || IsStaleDrawData(name, pages))
      ClearList(*list);
  }
}

void TPFile::DropEmptyStreams() {
  if (!Root) return;
  Root->CommitImageEdits();
  bool removed = false;
  for (auto it = Streams.begin(); it != Streams.end();) {
    auto next = std::next(it);
    const auto& extents = it->second->Extents;
    if (std::all_of(extents.begin(), extents.end(), [](const TExtent& e) { return e.Length == 0; })) {
      RemoveStream(it);
      removed = true;
    }
    it = next;
  }
  if (removed) Root->ReopenStreams();
}

// ---------------------------------------------------------------- header

void TPFile::SetHeaderIcon(std::span<const std::uint8_t, 2176> iconBits) {
  std::uint8_t* h = Header.data();
  std::memset(h, 0, kIconBitsOffset);
  h[2] = 1;   // icon
  h[4] = 1;   // one image
  h[6] = 32;  // width
  h[7] = 32;  // height
  PutU32(h + 14, 2216);
  PutU32(h + 18, 22);
  PutU32(h + 22, 40);
  PutU32(h + 26, 32);
  PutU32(h + 30, 64);
  h[34] = 1;  // planes
  h[36] = 8;  // bits a pixel
  PutU32(h + 42, 1024);
  std::memcpy(h + kIconBitsOffset, iconBits.data(), iconBits.size());
}

void TPFile::WriteRuntimeMarker() { WriteMarker(Header.data()); }

void TPFile::FlushCache() {
  if (BackingHandle >= 0) FileM->DropPages(BackingHandle, true);
  if (TempHandle >= 0) FileM->DropPages(TempHandle, true);
}

std::string TPFile::MakeTempName() {
  std::string folder = ProgramTempFolder();
  if (!folder.empty()) {
    std::string pattern = folder + "/BRRXXXXXX";
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) {
      close(fd);
      return pattern;
    }
  }
  ShowErrorMessage(kTempCreateError);
  return {};
}

// ---------------------------------------------------------------- temp blocks

std::int32_t TPFile::AllocTempBlock(std::size_t fromWord) {
  for (std::size_t w = fromWord; w < TempBlocks.size(); ++w) {
    if (TempBlocks[w] == 0xFFFFFFFFu) continue;
    int bit = std::countr_one(TempBlocks[w]);
    std::uint64_t block = w * 32 + bit;
    if (block >= kMaxBlocks) return -1;
    TempBlocks[w] |= 1u << bit;
    return static_cast<std::int32_t>(block);
  }
  std::uint64_t block = TempBlocks.size() * 32;
  if (block >= kMaxBlocks) return -1;
  TempBlocks.push_back(1);
  return static_cast<std::int32_t>(block);
}

void TPFile::FreeTempBlock(std::int32_t block) {
  if (const auto shared = SharedBlocks.find(block); shared != SharedBlocks.end()) {
    if (--shared->second == 0) SharedBlocks.erase(shared);
    return;
  }
  std::size_t w = static_cast<std::size_t>(block) / 32;
  if (block < 0 || w >= TempBlocks.size()) return;
  TempBlocks[w] &= ~(1u << (block % 32));
  while (!TempBlocks.empty() && TempBlocks.back() == 0) TempBlocks.pop_back();
}

void TPFile::ClearList(TExtentList& list) {
  for (const TExtent& e : list.Extents)
    if (e.InTemp()) FreeTempBlock(e.Offset / kBlockSize);
  list.Extents.clear();
  list.Ends.clear();
  ++list.Changes;
}
