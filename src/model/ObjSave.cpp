// Saving a board, or a detached tree, into a file or a memory image. Every
// save numbers the tree, rewrites the stream "/" and hands the container to
// one of its layout writers; around that it brings the board's other streams
// up to date and keeps the run loop, the message pump and the record parts
// away from the tree while it is written. Whatever pumps messages meanwhile
// serves the progress window alone: no input, timer or other window's
// handler runs between two steps of a save.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/BusyGuard.h"
#include "core/FileServices.h"
#include "core/HeaderIcon.h"
#include "core/Img.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "platform/PosixFile.h"
#include "storage/ContainerFormat.h"
#include "storage/DrawData.h"
#include "storage/VFile.h"
#include "storage/WriterSupport.h"

namespace {

// Longer side of the picture in front of a JPEG board.
constexpr int kJpegThumbnailSide = 512;

// The quality pictures are reduced to in the files of the executable and
// JPEG savers: set by bit 0x10000 of the third settings word, in steps of 5
// from 100 by its low byte; -1 for none.
int SaveQuality(const TPFile& file) {
  const std::uint32_t word = ContainerFormat::GetU32(file.Header.data() + ContainerFormat::kSettings3Field);
  if (!(word & 0x10000)) return -1;
  return std::max(0, 100 - 5 * static_cast<int>(word & 0xFF));
}

bool SameFile(const std::string& a, const std::string& b) { return a == b || IsSameFilePath(a, b); }

// Whether path still names the file the container was read from, so that
// it can be rewritten in place. Deleted or replaced while it was open, that
// file is no longer where the board is saved: writing into it would save
// nothing anyone can open.
bool RewritableInPlace(const TPFile& file, const std::string& path) {
  return IsFileOfHandle(path, file.BackingHandle);
}

// Neither the owner nor anyone else may write the file: the counterpart of
// the read-only attribute.
bool IsReadOnlyFile(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

void ShowReadOnlyRefusal(const TPFile& file) {
  ShowInfoMessage("このﾌｧｲﾙは、書込み禁止なので保存出来ません。\r名前を付けて保存で別のﾌｧｲﾙに保存して下さい。\r\r" +
                  file.FileName);
}

// An existing target must take writing. It is opened without being emptied:
// the writers build the new file beside it and replace it only once that is
// complete, so a failed save leaves the old file whole. A file another open
// board holds (this program's own boards included) is refused, and so is no
// name at all.
bool TargetWritable(const std::string& path) {
  struct stat st;
  if (!path.empty() && stat(path.c_str(), &st) != 0) return true;
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  bool ok = fd >= 0;
  if (fd >= 0) close(fd);
  if (ok && WriterSupport::HeldByAnother(path)) ok = false;
  if (!ok) ShowErrorMessage("ﾌｧｲﾙを書き込みﾓｰﾄﾞで開けません。\r\r" + path + "\r");
  return ok;
}

// Raised for the whole write, so that the run loop and queued commands wait.
class TBusy {
 public:
  ~TBusy() { End(); }
  void Raise() {
    if (!Raised) BusyGuard().Raise();
    Raised = true;
  }
  void End() {
    if (Raised) BusyGuard().Lower();
    Raised = false;
  }

 private:
  bool Raised = false;
};

// The run engine's selected part is deselected for the save and selected
// again afterwards (connectors it holds go back into the part meanwhile).
class TDeselected {
 public:
  TDeselected() {
    Selected = RunEngineHost().SelectedPart();
    RunEngineHost().SelectPart(nullptr);
  }
  ~TDeselected() { End(); }
  void End() {
    if (Selected) RunEngineHost().SelectPart(Selected.Get());
    Selected = TObjRef();
  }

 private:
  TObjRef Selected;
};

// The user interface while a tree is written: a progress title, the busy
// cursor, no nested message handling, and no record part recording inside
// the part.
class TQuietInterface {
 public:
  TQuietInterface(TObj& part, const std::string& path) {
    SetProgressTitle("保存中 - " + part.Name, false);
    SetBusyCursor(nullptr, true);
    BlockMessagePump();
    RecordPartControl().StopRecordingUnder(&part, path);
  }
  ~TQuietInterface() {
    SetBusyCursor(nullptr, false);
    SetProgressTitle("", false);
    UnblockMessagePump();
  }

 private:
  TDeselected Deselected;
};

// The header flags word as it was: what a writer sets in it for the file it
// writes stays out of the board in memory.
class TKeptFlags {
 public:
  explicit TKeptFlags(TPFile& file)
      : File(file), Flags(ContainerFormat::GetU32(file.Header.data() + ContainerFormat::kFlagsField)) {}
  ~TKeptFlags() { ContainerFormat::PutU32(File.Header.data() + ContainerFormat::kFlagsField, Flags); }

 private:
  TPFile& File;
  std::uint32_t Flags;
};

// Reduced copies of the pictures for the file: each image stream is moved to
// ':' and its name, a copy at the quality is written under the name, and
// after the write the full-quality stream takes its name back.
class TQualityCopies {
 public:
  TQualityCopies(TObj& part, int quality) : File(*part.GetPFile()) {
    if (quality != -1) part.StoreTypeData(quality, Names);
  }
  ~TQualityCopies() {
    for (const std::string& name : Names) {
      // A name whose original was never set aside keeps its stream.
      if (!File.Exists(":" + name)) continue;
      TVFile(&File, name).Clear();
      File.RenameStream(":" + name, name);
    }
  }

 private:
  TPFile& File;
  std::vector<std::string> Names;
};

// The writers' preparation: the image step, then temporary and empty
// streams go. Whatever fails in it ends it, and the save goes on.
template <typename ImageStep>
void Prepare(TPFile& file, ImageStep&& imageStep) {
  try {
    imageStep();
    file.PurgeTemporaryStreams();
    file.DropEmptyStreams();
  } catch (const std::exception&) {
  }
}

// The object count of a fresh numbering, then the root's record with its subtree.
void WriteTreeStream(TObj& part) {
  part.PrepareSave();
  const int count = part.NumberObjects(0);
  TVFile stream(part.GetPFile(), "/");
  stream.Clear();
  stream.Seek(0);
  stream.WriteInt(count);
  part.WriteTree(stream);
}

// Boards opened play-only keep the configuration and drawings they came with.
bool BoardEditing() { return BoardHost().EditorMode(); }

// The engine's board configuration into the board, and for the board it
// shows its page drawings first.
void WriteConfiguration(TObj& part) {
  if (BoardEditing()) BoardHost().WriteEngineState(part.Root);
}

std::uint32_t OpaqueBoardColour(const TPFile& file) {
  return ContainerFormat::BoardColour(&file) | 0xFF000000u;
}

// The 32 x 32 icon at the head of the file: the current page fitted on the
// board's colour, with its drawing.
void StoreHeaderIcon(TObj& root) {
  TImg icon(32, 32);
  if (!icon.HasPixels()) return;
  icon.Fill(OpaqueBoardColour(*root.GetPFile()));
  root.DrawFitted(icon, root.CurPage);
  std::array<std::uint8_t, 2176> bits{};
  if (MakeHeaderIconBits(icon, bits)) root.GetPFile()->SetHeaderIcon(bits);
}

// The board's current page on its colour; with a longest side the picture is
// scaled down to it. None for a board without extent.
std::unique_ptr<TImg> MakeThumbnail(TObj& root, int longestSide) {
  const TRect bounds = root.GetBounds(&root, 1, nullptr);
  double w = bounds.Width(), h = bounds.Height();
  double f = 1;
  const double longer = std::max(w, h);
  if (longestSide > 0 && longer > longestSide) {
    f = longestSide / longer;
    w = std::floor(w * f + 0.5);
    h = std::floor(h * f + 0.5);
  }
  if (!(w >= 1 && h >= 1)) return nullptr;
  auto image = std::make_unique<TImg>(static_cast<std::int32_t>(w), static_cast<std::int32_t>(h));
  if (!image->HasPixels()) return nullptr;
  image->Fill(OpaqueBoardColour(*root.GetPFile()));
  root.Draw(&root, *image, root.CurPage, f, f);
  return image;
}

// The container a save writes into; a part without one is said to the user.
TPFile* FileToSave(TObj& part) {
  TPFile* file = part.GetPFile();
  if (!file) ShowErrorMessage("Obj Save No PFile");
  return file;
}

// The same for a save of the board, with its record parts and the cards'
// results brought up to date first.
TPFile* BoardFileToSave(TObj& part) {
  TPFile* file = FileToSave(part);
  if (!file) return nullptr;
  part.RefreshRecordParts(false);
  RunEngineHost().StoreCardResults();
  return file;
}

enum class TJpegForm { Current, Old };

// The two JPEG savers: the current form in place or anew, the older form
// always anew with a thumbnail of the board's full size.
int SaveJpegBoard(TObj& part, const std::string& path, TJpegForm form) {
  TOneErrorBox oneBox;
  TProgressOnlyPump progressOnly;
  TPFile* file = BoardFileToSave(part);
  if (!file) return 1;
  const int quality = SaveQuality(*file);
  const bool own = form == TJpegForm::Current && !path.empty() && SameFile(path, file->FileName);
  if (!own && !TargetWritable(path)) return 1;
  // Its own file rewritten in place: one that is read-only, or was opened
  // only for reading, is refused for that reason before anything is written.
  if (own && (IsReadOnlyFile(path) || file->OpenedReadOnly)) {
    ShowReadOnlyRefusal(*file);
    return 2;
  }
  const int boxesBefore = MessageBoxesShown();

  int result = 0;
  TBusy busy;
  {
    TQuietInterface quiet(part, path);
    WriteConfiguration(part);
    std::unique_ptr<TImg> thumbnail =
        MakeThumbnail(*part.Root, form == TJpegForm::Current ? kJpegThumbnailSide : 0);
    ProcessMessagesGuarded();
    busy.Raise();
    Prepare(*file, [&] { part.PackImageFrames(); });
    {
      TQualityCopies copies(part, quality);
      WriteTreeStream(part);
      TKeptFlags flags(*file);
      if (form == TJpegForm::Old)
        result = file->SaveJpeg570(path, thumbnail.get());
      else if (own && file->BackingIsJpeg571 && RewritableInPlace(*file, path))
        result = file->SaveJpeg571InPlace(thumbnail.get());
      else
        result = file->SaveJpeg571(path, thumbnail.get());
      thumbnail.reset();
    }
    // A writer that said what failed has said it all: one failure, one box.
    if (result != 0 && !oneBox.Failed() && MessageBoxesShown() == boxesBefore)
      ShowErrorMessage("ファイルの保存エラーが発生しました。");
    part.ReopenStreams();
    part.SetChangeFlags(0);
  }
  return result;
}

}  // namespace

int TObj::SaveBoard(const std::string& path, bool fast, int compression) {
  TOneErrorBox oneBox;
  TProgressOnlyPump progressOnly;
  TPFile* file = BoardFileToSave(*this);
  if (!file) return 1;
  const std::string target = path.empty() ? file->FileName : path;
  if (!SameFile(target, file->FileName) || !RewritableInPlace(*file, target)) fast = false;
  if (IsReadOnlyFile(target)) {
    ShowReadOnlyRefusal(*file);
    return 2;
  }

  TBusy busy;
  busy.Raise();
  const bool wasPlaying = RecordPartControl().StopAllPlaying();
  // A file of another data version is always written anew.
  if (file->DataVersion != 1000) fast = false;
  TDeselected deselected;
  if (!IsProgressActive()) {
    SetProgressTitle(std::string(fast ? "高速保存中 - " : "保存中 - ") + Name, false);
    UpdateProgress("", -1);
  }
  RecordPartControl().StopRecordingUnder(this, target);
  WriteConfiguration(*this);
  StoreHeaderIcon(*this);
  if (compression != -1) Prepare(*file, [&] { CompressImages(compression); });
  WriteTreeStream(*this);

  int result = fast ? file->SaveInPlace() : 4;
  if (result == 4) {
    result = file->SaveNative(target, true);
    ReopenStreams();
  }
  SetChangeFlags(0);
  // Also ends a progress the caller had started.
  SetProgressTitle("", false);
  busy.End();
  deselected.End();
  if (wasPlaying) SetChangeFlags(ChangeFlags | kChangedAll);
  return result;
}

int TObj::SaveAsExe(const std::string& path) {
  TOneErrorBox oneBox;
  TProgressOnlyPump progressOnly;
  TPFile* file = BoardFileToSave(*this);
  if (!file) return 1;
  const int quality = SaveQuality(*file);
  if (!TargetWritable(path)) return 1;

  int result = 0;
  TBusy busy;
  {
    TQuietInterface quiet(*this, path);
    WriteConfiguration(*this);
    ProcessMessagesGuarded();
    busy.Raise();
    Prepare(*file, [&] { PackImageFrames(); });
    {
      TQualityCopies copies(*this, quality);
      WriteTreeStream(*this);
      TKeptFlags flags(*file);
      result = file->SaveExe(path);
    }
    if (result != 0) ShowErrorMessage("Exeﾌｧｲﾙの保存エラーが発生しました。");
    ReopenStreams();
    SetChangeFlags(0);
  }
  return result;
}

int TObj::SaveAsJpeg(const std::string& path) { return SaveJpegBoard(*this, path, TJpegForm::Current); }

int TObj::SaveAsOldJpeg(const std::string& path) { return SaveJpegBoard(*this, path, TJpegForm::Old); }

int TObj::SaveCopyAs(const std::string& path) {
  RefreshRecordParts(false);
  RunEngineHost().StoreCardResults();
  std::unique_ptr<TObj> copy(CreateCopy(nullptr, this, true, -1));
  // Statements the copy's compile ran may have taken it away.
  if (!copy || !copy->GetPFile()) {
    ShowErrorMessage("Obj Save No PFile");
    return 1;
  }
  WriteConfiguration(*this);
  return copy->SaveTreeAs(path, Root);
}

int TObj::SaveTreeAs(const std::string& path, TObj* sourceBoard) {
  TOneErrorBox oneBox;
  TProgressOnlyPump progressOnly;
  TPFile* file = FileToSave(*this);
  if (!file) return 1;
  if (!TargetWritable(path)) return 1;

  SetProgressTitle("保存中 - " + Name, false);
  // Every way out, a write that throws on a full disk too, gives the cursor
  // and the message pump back.
  struct TBusyCursorHold {
    TBusyCursorHold() { SetBusyCursor(nullptr, true); }
    ~TBusyCursorHold() { SetBusyCursor(nullptr, false); }
  } busyCursor;
  TMessagePumpBlock pumpBlock;
  RecordPartControl().StopRecordingUnder(this, path);
  // The tree carries the drawing layers of the board it was taken from.
  TPFile* source = sourceBoard ? sourceBoard->Root->GetPFile() : nullptr;
  if (source && BoardEditing() && sourceBoard->Root != Root) {
    for (int page = 0; page < Root->PageCount(); ++page) {
      const std::string name = DrawDataStreamName(page);
      if (source->Exists(name)) {
        TVFile from(source, name);
        TVFile to(file, name);
        from.CopyTo(to);
      } else if (file->Exists(name)) {
        TVFile(file, name).Clear();
      }
    }
  }
  ProcessMessagesGuarded();
  int result = 0;
  TBusy busy;
  busy.Raise();
  StoreHeaderIcon(*Root);
  Prepare(*file, [&] { PackImageFrames(); });
  WriteTreeStream(*this);
  {
    TKeptFlags flags(*file);
    result = file->SaveNative(path, false);
  }
  if (result != 0) ShowErrorMessage("Exeﾌｧｲﾙの保存エラーが発生しました。");
  ReopenStreams();
  SetChangeFlags(0);
  busy.End();
  // The progress title is the caller's to close.
  return result;
}

int TObj::SaveToMemory(TMemoryStream& stream, int quality) {
  TPFile* file = GetPFile();
  if (!file) return 1;
  Prepare(*file, [&] { PackImageFrames(); });
  int result = 0;
  {
    TQualityCopies copies(*this, quality);
    WriteTreeStream(*this);
    TKeptFlags flags(*file);
    result = file->SaveToStream(stream);
  }
  ReopenStreams();
  return result;
}
