// Save-as in each of its kinds (board file, record file, the older JPEG
// board, a part, a separate board, an image, a self-running program), the
// name dialog of a board without a usable name, and the save dialog's
// default extension.

#include "app/BoardSaving.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "app/BoardRepaint.h"
#include "app/MainForRun.h"
#include "app/PageBackdrop.h"
#include "app/WindowDialogs.h"
#include "app/WindowTitle.h"
#include "board/TmExeDM.h"
#include "core/FileServices.h"
#include "core/Img.h"
#include "core/ImgFiles.h"
#include "core/Messages.h"
#include "documents/LastSaveFileName.h"
#include "documents/SaveNames.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "platform/ClockSource.h"
#include "platform/Desktop.h"
#include "platform/ModalResult.h"
#include "platform/PlainFileName.h"
#include "storage/ContainerFormat.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "ui/panels/SaveImageF.h"

namespace fs = std::filesystem;

namespace {

// Each filter is a run of label and pattern pairs separated by "|", and the dialog counts its
// entries from 1, so filterIndex 1 is the first pair and kOlderJpegEntry 3 is the third.
constexpr char kBoardFilter[] = "JPEG部品ﾌｧｲﾙ (*.jpeg)|*.jpeg";
// A board root whose document is not a ".tmr" proposes the JPEG board first; kRecordRootFilter
// swaps the first two entries so that a ".tmr" document proposes the record file, and both keep
// the older JPEG board third so that kOlderJpegEntry fits either.
constexpr char kRootFilter[] =
    "JPEG部品ﾌｧｲﾙ (*.jpeg)|*.jpeg|記録ﾌｧｲﾙ (*.tmr)|*.tmr|古いバージョン用(12.10)用JPEG部品ﾌｧｲﾙ (*.jpeg)|*.jpeg|";
constexpr char kRecordRootFilter[] =
    "記録ﾌｧｲﾙ (*.tmr)|*.tmr|JPEG部品ﾌｧｲﾙ (*.jpeg)|*.jpeg|古いバージョン用(12.10)JPEG部品ﾌｧｲﾙ (*.jpeg)|*.jpeg|";
constexpr char kImageFilter[] =
    "画像ﾌｧｲﾙ (*.gif,*.bmp,*.jpg,*.ico,*.png)|*.gif;*.bmp;*.jpg;*.ico;*.png|GIF画像ﾌｧｲﾙ (*.gif)|*.gif|"
    "BMP画像ﾌｧｲﾙ (*.bmp)|*.bmp|JPEG画像ﾌｧｲﾙ (*.jpg)|*.jpg|256色ｱｲｺﾝﾌｧｲﾙ (*.ico)|*.ico|PNG画像ﾌｧｲﾙ (*.png)|*.png";
constexpr char kExeFilter[] = "実行ﾌｧｲﾙ (*.exe)|*.exe";
constexpr char kMovieFilter[] =
    "動画・ｱﾆﾒGIF・記録ﾌｧｲﾙ (*.wmv,*.gif,*.tmr)|*.wmv;*.gif;*.tmr|動画ﾌｧｲﾙ (*.wmv)|*.wmv|"
    "ｱﾆﾒGIFﾌｧｲﾙ (*.gif)|*.gif|記録ﾌｧｲﾙ (*.tmr)|*.tmr";
// Chosen over kMovieFilter only when the engine's options carry kMoviesAsAvi; the entries stand in
// the same order, only the movie extension differs.
constexpr char kAviFilter[] =
    "動画・ｱﾆﾒGIF・記録ﾌｧｲﾙ (*.avi,*.gif,*.tmr)|*.avi;*.gif;*.tmr|動画ﾌｧｲﾙ (*.avi)|*.avi|"
    "ｱﾆﾒGIFﾌｧｲﾙ (*.gif)|*.gif|記録ﾌｧｲﾙ (*.tmr)|*.tmr";
// The filter entry of both board-root filters that writes the older JPEG board.
constexpr int kOlderJpegEntry = 3;
// Of the engine's options: movies are written as AVI.
constexpr std::uint16_t kMoviesAsAvi = 0x2000;
// The container header's player-package flag: the program carried is the
// player alone.
constexpr int kPlayerBuildByte = ContainerFormat::kFlagsField + 3;
// Tested, cleared and set again in the root file's header byte kPlayerBuildByte around the
// self-running program's write.
constexpr std::uint8_t kPlayerBuildFlag = 0x08;

// The error_code overload keeps a path that cannot be examined from throwing; it simply counts as
// absent.
bool Exists(const std::string& path) {
  std::error_code error;
  return fs::exists(path, error);
}

std::string FileNamePart(const std::string& path) { return fs::path(path).filename().string(); }

// The board is written as ext whatever the name typed: a name changed here
// was not the one the dialog asked about, so an existing file of the new
// name is asked about again.
std::string ForceExtension(const std::string& chosen, const std::string& ext) {
  // A name already carrying ext was confirmed by the dialog and is returned with no question.
  // Otherwise the extension is replaced, for example "lesson.png" with ".jpeg" giving
  // "lesson.jpeg", and an empty result means the user refused to overwrite, which every caller
  // treats as a cancel.
  if (LowerExtensionOf(chosen) == ext) return chosen;
  const std::string path = ChangeExtension(chosen, ext);
  if (Exists(path) && !AskYesNo("ﾌｧｲﾙ " + path + " は既にあります。\r上書きしますか？")) return {};
  return path;
}

}  // namespace

// In editor mode the engine's drawing data is stored first so that the dialog works on the current
// drawings; the answer is the dialog's Saved flag, whichever button closed it.
bool TBoardSaving::ShowExportDialog(const std::string& path, TObj* part, bool moviePanel) {
  if (TTmExeDM* engine = Main.Engine(); engine && Main.EditorMode()) engine->SaveAllDrawData();
  TSaveImageF dialog;
  dialog.MoviePanel = moviePanel;
  dialog.FileName = path;
  dialog.Subject = part;
  Main.Dialogs().ExecuteDialog([&] { return dialog.ShowModal() == kModalOk; });
  return dialog.Saved;
}

std::string TBoardSaving::SaveDialogTypeChange(const std::string& filter, int filterIndex) {
  return FilterDefaultExtension(filter, filterIndex);
}

// Without a board root the name proposed is built from an empty name and the local time.
std::string TBoardSaving::AskSaveName() {
  const std::string root = Main.BoardRoot() ? Main.BoardRoot()->Name : std::string();
  TFileDialogRequest request;
  request.kind = TFileDialogKind::Save;
  request.title = "保存";
  request.filter = kBoardFilter;
  request.filterIndex = 1;
  request.defaultExtension = ".jpeg";
  request.folder = Main.DataFolder();
  request.fileName = DefaultSaveName(root, LocalDateTime()) + ".jpeg";
  request.confirmOverwrite = true;
  const TFileDialogAnswer answer = Main.Dialogs().AskFileDialog(request, false);
  if (!answer.accepted || answer.paths.empty() || answer.paths[0].empty()) return {};
  const std::string& chosen = answer.paths[0];
  // ".jpg" and ".jpeg" are kept as typed; any other extension becomes ".jpeg" through
  // ForceExtension, which asks again when that changed name already exists.
  const std::string ext = LowerExtensionOf(chosen);
  return ext == ".jpeg" || ext == ".jpg" ? chosen : ForceExtension(chosen, ".jpeg");
}

// The last saved name is recorded only on success and never for a self-running program, while the
// record parts, the engine's drawing state and the progress title are reset whether the write
// succeeded or not.
std::string TBoardSaving::WriteJpegBoard(const std::string& path) {
  SetProgressTitle("ﾌｧｲﾙ保存中 - " + path, false);
  UpdateProgress("", -1);
  const int result = Main.BoardRoot()->SaveAsJpeg(path);
  if (result == 0 && !Main.RunTimeExe()) WriteLastSaveFileName(path);
  Main.BoardRoot()->RefreshRecordParts(true);
  if (TTmExeDM* engine = Main.Engine()) engine->Window().DrawingSaved();
  SetProgressTitle("", false);
  return result == 0 ? path : std::string();
}

std::string TBoardSaving::SaveAs(int kind, TObj* part) {
  // A missing root or part returns empty before any dialog is shown.
  if (!Main.BoardRoot() || !part) return {};
  const bool isRoot = part == Main.BoardRoot();
  std::string name;
  if (isRoot) {
    // A see-through page keeps what shows behind it.
    Main.Backdrop().ComposePageImage(-1, Main.BoardRoot());
    const std::string ext = LowerExtensionOf(Main.DocumentPath());
    // Only a ".jpeg" or ".tmr" document proposes its own name again; any other board proposes the
    // dated default from its name and the local time.
    if (ext == ".jpeg" || ext == ".tmr") name = Main.DocumentPath();
    if (name.empty()) name = DefaultSaveName(Main.BoardRoot()->Name, LocalDateTime());
  } else {
    name = PlainFileName(part->Name);
  }
  // Only the bare file name without its extension goes to the dialog, for example
  // "C:/a/lesson.tmr" giving "lesson", and the dialog adds the type from its filter entry.
  name = ChangeExtension(FileNamePart(name), "");

  // The engine's open folder is resolved like any folder setting, so without an engine ".\\"
  // resolves to the data folder; shown is the same path trimmed for the title.
  const std::string folder = ResolveFolderSetting(Main.Engine() ? Main.Engine()->OpenFolder : std::string(".\\"));
  const std::string shown = StripUserFolderPrefix(folder);
  TFileDialogRequest request;
  request.kind = TFileDialogKind::Save;
  request.defaultExtension = ".jpeg";
  request.confirmOverwrite = true;
  request.folder = folder;
  request.fileName = name;
  request.filterIndex = 1;
  // Kind 1 on the root offers the root filters; kind 1 on a part and kind 10 on anything offer the
  // JPEG board alone. Any other kind returns empty before a dialog opens.
  switch (kind) {
    case 1:
    case 10:
      if (kind == 1 && isRoot) {
        request.title = "別名保存 - " + shown;
        request.filter = LowerExtensionOf(Main.DocumentPath()) == ".tmr" ? kRecordRootFilter : kRootFilter;
      } else {
        request.title = "部品保存";
        request.filter = kBoardFilter;
      }
      break;
    case 2:
      request.title = "画像保存 - " + shown;
      request.filter = kImageFilter;
      break;
    case 3:
      request.title = "単体実行ﾌｧｲﾙ保存 - " + shown;
      request.filter = kExeFilter;
      break;
    case 7:
      request.title = "動画・ｱﾆﾒGIF・記録ﾌｧｲﾙ保存 - " + shown;
      request.filter = Main.Engine() && (Main.Engine()->OptionFlags & kMoviesAsAvi) ? kAviFilter : kMovieFilter;
      break;
    default:
      return {};
  }
  // Replaces the ".jpeg" set above with the extension of filter entry 1, which for
  // kRecordRootFilter is ".tmr".
  request.defaultExtension = SaveDialogTypeChange(request.filter, request.filterIndex);
  const TFileDialogAnswer answer = Main.Dialogs().AskFileDialog(request, true);
  if (!answer.accepted || answer.paths.empty() || answer.paths[0].empty()) return {};
  std::string path = answer.paths[0];
  // A name typed without extension takes the type chosen in the dialog.
  if (LowerExtensionOf(path).empty()) path += SaveDialogTypeChange(request.filter, answer.filterIndex);

  // self is tested after RefreshRecordParts(false); when it no longer holds the part, nothing is
  // written and the refresh at the end is skipped too.
  TObjRef self = part;
  part->RefreshRecordParts(false);
  if (!self) return {};
  const std::string ext = LowerExtensionOf(path);
  bool written = false;
  // A record file is written only for the root; page times are taken before SaveBoard and put back
  // after it, whether it succeeded or not, and only a successful write makes the path the
  // document's.
  if ((kind == 1 || kind == 10) && ext == ".tmr" && isRoot) {
    std::vector<std::int32_t> times;
    part->GetPageTimesForExport(times);
    SetProgressTitle("ﾌｧｲﾙ保存中 - " + path, false);
    written = part->SaveBoard(path, false, 100) == 0;
    SetProgressTitle("", false);
    part->RestorePageTimes(times);
    if (written) {
      if (NetF) NetF->MoveShareMarker(path);
      Main.SetDocumentPath(path);
      MarkBoardSaved();
    }
  } else if (kind == 1 || kind == 10) {
    // Any extension other than ".jpeg" on a board kind is forced to ".jpeg"; a refused overwrite
    // ends the save with nothing written.
    path = ForceExtension(path, ".jpeg");
    if (path.empty()) return {};
    if (TTmExeDM* engine = Main.Engine()) engine->WriteBoardConfig();
    SetProgressTitle("ﾌｧｲﾙ保存中 - " + path, false);
    UpdateProgress("", -1);
    if (isRoot && answer.filterIndex == kOlderJpegEntry) {
      // The older form is a copy for older programs: the board keeps its
      // own name and the last saved board stays the one it was.
      written = part->SaveAsOldJpeg(path) == 0;
    } else if (isRoot) {
      written = part->SaveAsJpeg(path) == 0;
      if (written) {
        WriteLastSaveFileName(path);
        if (NetF) NetF->MoveShareMarker(path);
        Main.SetDocumentPath(path);
        MarkBoardSaved();
      }
    } else if (kind == 10 || !part->Parent) {
      written = part->SaveAsJpeg(path) == 0;
    } else {
      std::unique_ptr<TObj> copy(TObj::CreateCopy(nullptr, part, false, -1));
      written = copy && copy->SaveAsJpeg(path) == 0;
    }
    SetProgressTitle("", false);
  } else if (kind == 2) {
    written = ExportPictures(path, part);
  } else if (kind == 7) {
    // Movies, animations and record files: the export dialog's movie panel.
    written = ShowExportDialog(path, part, true);
  } else if (kind == 3) {
    // The player flag is cleared only while the program is written and set again afterwards, so
    // the open board's header ends as it began.
    TPFile* file = Main.BoardRoot()->GetPFile();
    const bool player = file && (file->Header[kPlayerBuildByte] & kPlayerBuildFlag);
    if (player) file->Header[kPlayerBuildByte] &= static_cast<std::uint8_t>(~kPlayerBuildFlag);
    written = SaveAsRunTimeExe(path) == 0;
    if (player && file) file->Header[kPlayerBuildByte] |= kPlayerBuildFlag;
  }
  // Kind 3 wrote the root, so it is the root that is refreshed, and refreshed even though self was
  // never checked for it.
  TObj* marked = kind == 3 ? Main.BoardRoot() : part;
  if (self || kind == 3) marked->RefreshRecordParts(true);
  Main.Repaint().MarkViewChanged();
  Main.Title().UpdateCaption();
  return written ? path : std::string();
}

bool TBoardSaving::ExportPictures(const std::string& path, TObj* part) {
  return ShowExportDialog(path, part, false);
}

int TBoardSaving::SaveAsRunTimeExe(const std::string& chosen) {
  // The update board is deleted only when it is not the open document, it exists and the user
  // agrees; a failed deletion is ignored.
  const std::string update = UpdateBoardPath(chosen);
  if (update != Main.DocumentPath() && Exists(update) &&
      AskYesNo("先頭が同じ名前で最後が_update.jpegの更新用ファイル\n " + update +
               " があります。\n削除してよろしいですか？")) {
    std::error_code error;
    fs::remove(update, error);
  }
  const std::string path = ForceExtension(chosen, ".exe");
  // Returns 1, a failure, when the user refused to overwrite an existing ".exe".
  if (path.empty()) return 1;
  SetProgressTitle("", false);
  SetProgressTitle("実行形式保存中 - " + Main.BoardRoot()->Name, false);
  UpdateProgress("", -1);
  CurrentDesktop().SetScreenCursor(kCursorHourGlass);
  // Busy is raised only around the drawing store and the write, and lowered before the result is
  // looked at.
  Main.Busy().Raise();
  if (TTmExeDM* engine = Main.Engine(); engine && Main.EditorMode()) engine->SaveAllDrawData();
  const int result = Main.BoardRoot()->SaveAsExe(path);
  Main.Busy().Lower();
  // The folder of the new program opens only when there is a program in it
  // to find; a failed write has said why.
  if (result == 0) {
    UpdateProgress("フォルダを開いています。", -95);
    // Only the folder holding the new program is queued for opening, with no arguments, and only
    // when FileM exists.
    if (FileM) FileM->QueueFileLaunch(fs::path(path).parent_path().string(), "");
  }
  CurrentDesktop().SetScreenCursor(kCursorDefault);
  SetProgressTitle("", false);
  return result;
}
