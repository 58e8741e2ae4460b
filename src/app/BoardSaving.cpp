// Saving the board over its own file, under a name the day gives, as a copy
// kept by the day when nobody can be asked, and whether anything changed
// since the last save.

#include "app/BoardSaving.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/BoardEnding.h"
#include "app/BoardRepaint.h"
#include "app/CommandDispatcher.h"
#include "app/LinkedEditing.h"
#include "app/MainForRun.h"
#include "app/PageBackdrop.h"
#include "app/ProgramArguments.h"
#include "app/WindowTitle.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "documents/SaveNames.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "platform/ClockSource.h"
#include "platform/PlainFileName.h"
#include "platform/PosixFile.h"
#include "platform/PrivateFolder.h"
#include "platform/UniqueFile.h"
#include "platform/UserFolders.h"
#include "script/RunControl.h"
#include "script/RunServices.h"
#include "storage/PFile.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kWeekdays[7] = {"日", "月", "火", "水", "木", "金", "土"};

std::string LowerExtension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

// A name made for a save is taken at once, so that no other board saved in
// the same second (another instance ending with the session) gets it too.
// The file stays empty until the save writes it, and goes again when the save
// fails.
void RemoveReservedFile(const std::string& path) {
  std::error_code error;
  if (!path.empty() && fs::is_regular_file(path, error) && fs::file_size(path, error) == 0) fs::remove(path, error);
}

// The forms a board goes back into its own file in: the JPEG board, the
// native container (".bhn", and ".tmr" records) and the self-running program.
// Pictures go through the picture export; anything else needs the name dialog.
enum class TOwnForm { Jpeg, Native, Exe, Picture, None };

TOwnForm OwnFormOf(const std::string& path) {
  const std::string ext = LowerExtension(path);
  if (ext == ".jpeg" || ext == ".jpg") return TOwnForm::Jpeg;
  if (ext == ".bhn" || ext == ".tmr") return TOwnForm::Native;
  if (ext == ".exe") return TOwnForm::Exe;
  if (ext == ".bmp" || ext == ".dib" || ext == ".gif" || ext == ".png") return TOwnForm::Picture;
  return TOwnForm::None;
}

// A board saved without anyone at hand to confirm an export or a name keeps
// its own file only in the forms that take a whole board.
bool TakesWholeBoard(const std::string& path) {
  const TOwnForm form = OwnFormOf(path);
  return form != TOwnForm::None && form != TOwnForm::Picture;
}

}  // namespace

std::string DatedSavePath(const std::string& saveFolder, const std::string& boardName, const std::tm& when) {
  char day[96];
  std::snprintf(day, sizeof day, "%04d年%02d月%02d日(%s)", when.tm_year + 1900, when.tm_mon + 1, when.tm_mday,
                kWeekdays[((when.tm_wday % 7) + 7) % 7]);
  // The name came with the board: it names a file, never a folder.
  return saveFolder + "/" + day + "/" + PlainFileName(boardName) + " " + SaveTimeText(when) + ".jpeg";
}

TBoardSaving::TBoardSaving(TMainForRunF& main) : TMainFeature(main) {
  Main.Dispatcher().Register(TCommandCode::Save, [this](TEventData& item) {
    if (TObj* part = item.Argument.Part.Get()) {
      if (Main.InShownBoard(part)) SaveAs(item.Data.Number, part);
    } else if (!SaveOverwrite().empty() && item.Data.Number != 0) {
      RunControl().RequestStop();
    }
  });
}

std::string TBoardSaving::WriteFolderSetting(const std::string& text, const std::string& fallback) const {
  return ResolveFolderSetting(FromPeer ? fallback : text);
}

std::string TBoardSaving::ResolveFolderSetting(const std::string& text) const {
  if (text.find_first_not_of(' ') == std::string::npos) return UserDesktopFolder();
  std::string path = text;
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path[0] == '.') {
    std::string base = Main.DataFolder();
    std::string rest = path;
    if (rest.rfind("./", 0) == 0) rest.erase(0, 2);
    while (rest.rfind("../", 0) == 0) {
      rest.erase(0, 3);
      const std::size_t slash = base.find_last_of('/');
      if (slash != std::string::npos && slash > 0) base.erase(slash);
    }
    if (rest == ".") rest.clear();
    path = rest.empty() ? base : base + "/" + rest;
  }
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string TBoardSaving::SaveFolder() const {
  return WriteFolderSetting(Main.Engine() ? Main.Engine()->SaveFolder : std::string(".\\"), ".\\");
}

bool TBoardSaving::MakeDatedName(const std::string& folder, std::string& path) {
  const std::string dated = DatedSavePath(folder, Main.BoardRoot()->Name, LocalDateTime());
  const std::string day = fs::path(dated).parent_path().string();
  std::error_code error;
  fs::create_directories(day, error);
  if (!fs::is_directory(day)) {
    ShowErrorMessage(day + " の作成に失敗しました。");
    return false;
  }
  path = CreateUniqueFile(dated);
  if (path.empty()) {
    ShowErrorMessage("ﾌｧｲﾙ " + dated + " が作れません。\r" + std::strerror(errno));
    return false;
  }
  return true;
}

std::string TBoardSaving::SaveOverwrite() {
  if (!Main.BoardRoot()) return {};
  // A see-through page keeps what shows behind it.
  Main.Backdrop().ComposePageImage(-1, Main.BoardRoot());
  std::string path = Main.DocumentPath();
  TOwnForm form = OwnFormOf(path);
  if (Main.RunTimeExe()) {
    // A self-running program keeps its edits in its update board beside it,
    // never in itself; it writes no other file under its name.
    if (form == TOwnForm::Jpeg || path.empty() || (form != TOwnForm::Exe && path != Main.Arguments().ExePath())) return {};
    path = UpdateBoardPath(path);
    form = TOwnForm::Jpeg;
  } else if (form == TOwnForm::Picture) {
    // A board opened from a picture is written back as pictures, in the
    // form the teacher confirms.
    Main.BoardRoot()->RefreshRecordParts(false);
    const bool exported = ExportPictures(path, Main.BoardRoot());
    Main.Repaint().MarkViewChanged();
    Main.Title().UpdateCaption();
    return exported ? path : std::string();
  } else if (form == TOwnForm::None) {
    // No usable name (a new board, a picture, a foreign form): the teacher
    // names it, the board's name and the time proposed.
    path = AskSaveName();
    ProcessMessagesGuarded();
    if (path.empty()) return {};
    form = TOwnForm::Jpeg;
  }
  if (!Main.BoardRoot()->GetPFile()) return {};
  // A board read with errors never goes back over the file it came from:
  // what was lost there would be lost for good.
  std::string reserved;
  if (const TPFile* file = Main.BoardRoot()->GetPFile(); file->ReadFailed && !file->SaveAsidePath.empty()) {
    std::error_code error;
    if (path == file->SourcePath || fs::equivalent(path, file->SourcePath, error)) {
      reserved = CreateUniqueFile(file->SaveAsidePath);
      if (reserved.empty()) {
        ShowErrorMessage("ﾌｧｲﾙ " + file->SaveAsidePath + " が作れません。\r" + std::strerror(errno));
        return {};
      }
      path = reserved;
    }
  }
  Main.BoardRoot()->RefreshRecordParts(false);
  int result = 1;
  if (form == TOwnForm::Jpeg) {
    result = WriteJpegBoard(path).empty() ? 1 : 0;
  } else {
    SetProgressTitle("ﾌｧｲﾙ保存中 - " + path, false);
    UpdateProgress("", -1);
    // The writers store the configuration and the drawings with the board.
    result = form == TOwnForm::Native ? Main.BoardRoot()->SaveBoard(path, false, 100) : Main.BoardRoot()->SaveAsExe(path);
    SetProgressTitle("", false);
  }
  if (result == 0) {
    // A self-running program keeps its own name; its update board is where
    // its edits go.
    if (!Main.RunTimeExe()) {
      // A served board's share marker follows it to its new name.
      if (NetF && path != Main.DocumentPath()) NetF->MoveShareMarker(path);
      Main.SetDocumentPath(path);
    }
    MarkBoardSaved();
    // A board opened to edit another instance's part gives it back.
    if (!Main.LinkedEditing().Key().empty()) Main.LinkedEditing().SendEditLinkBack();
  } else {
    RemoveReservedFile(reserved);
  }
  Main.Repaint().MarkViewChanged();
  Main.Title().UpdateCaption();
  // The writer has said why a save failed; the old file is as it was.
  return result == 0 ? path : std::string();
}

std::string TBoardSaving::KeepDatedCopyIn(const std::string& folder) {
  std::string copy;
  if (!MakeDatedName(folder, copy)) return {};
  const std::string own = Main.DocumentPath();
  Main.SetDocumentPath(copy);
  const std::string written = SaveOverwrite();
  Main.SetDocumentPath(own);
  if (written.empty()) RemoveReservedFile(copy);
  return written;
}

std::string TBoardSaving::KeepDatedCopy() { return KeepDatedCopyIn(SaveFolder()); }

// The save folder's disk is full or gone, and nobody may be there to do
// anything about it: the board goes to the program's temporary folder or
// the session's runtime folder (another disk as a rule), and the teacher is
// told where, or that it went nowhere.
void TBoardSaving::KeepSpareCopy() {
  std::vector<std::string> folders;
  for (const std::string& folder : {ProgramTempFolder(), ProgramRuntimeFolder()})
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  for (const std::string& folder : folders) {
    if (const std::string copy = KeepDatedCopyIn(folder); !copy.empty()) {
      ShowErrorMessage("保存先に保存出来なかったので、ﾎﾞｰﾄﾞを次の場所に保存しました。\r\r" + copy);
      return;
    }
  }
  ShowErrorMessage("ﾎﾞｰﾄﾞはどこにも保存出来ませんでした。");
}

bool TBoardSaving::SaveNamed() {
  // A self-running program saves into its update board, whatever its name.
  if (Main.RunTimeExe()) return !SaveOverwrite().empty();
  if (!Main.DocumentPath().empty() && !TakesWholeBoard(Main.DocumentPath())) {
    // Its own file cannot be written here: the board is kept beside the
    // boards saved by the day, and the teacher is told where.
    const std::string copy = KeepDatedCopy();
    if (copy.empty()) return false;
    ShowInfoMessage("ﾌｧｲﾙ " + Main.DocumentPath() + " にはこの形式で保存出来ないので、\r" +
                    "JPEG部品ﾌｧｲﾙとして次の場所に保存しました。\r\r" + copy);
    return true;
  }
  const std::string before = Main.DocumentPath();
  if (before.empty()) {
    std::string dated;
    if (!MakeDatedName(SaveFolder(), dated)) return false;
    Main.SetDocumentPath(dated);
  }
  if (!SaveOverwrite().empty()) return true;
  // A board that was not saved keeps no name it never had.
  if (Main.DocumentPath() != before) RemoveReservedFile(Main.DocumentPath());
  Main.SetDocumentPath(before);
  return false;
}

bool TBoardSaving::BoardChangedSinceSave() const {
  if (!Main.BoardRoot()) return false;
  if (CommToBLinkF && CommToBLinkF->LocalEdits != EditsAtLastSave) return true;
  return Main.Engine() && Main.Engine()->SettingsModified;
}

void TBoardSaving::MarkBoardSaved() {
  EditsAtLastSave = CommToBLinkF ? CommToBLinkF->LocalEdits : 0;
  FromPeer = false;
  if (TTmExeDM* engine = Main.Engine()) engine->Window().SettingsSaved();
}

void TBoardSaving::KeepEditedBoard() {
  if (!Main.BoardRoot() || !Main.EditorMode() || Main.PlayOnly() || Main.Closing() || !BoardChangedSinceSave()) return;
  const int mode = Main.Engine() ? Main.Engine()->AutoSaveMode : 0;
  if (mode == 3) return;
  // Why the save failed and where the board went instead are said together.
  TOneErrorBox oneBox;
  bool kept = false;
  if (mode == 1 || (mode == 2 && !Main.DocumentPath().empty())) {
    const bool named = !Main.DocumentPath().empty();
    kept = (!named || TakesWholeBoard(Main.DocumentPath())) && SaveNamed();
    // A board its own file would not take is kept as a copy all the same.
    if (!kept && named) kept = !KeepDatedCopy().empty();
  } else {
    // Nobody can answer the exit question now: the board is kept as a copy
    // in the folder of the day, and its own file stays as it was.
    kept = !KeepDatedCopy().empty();
  }
  if (!kept && oneBox.Failed()) KeepSpareCopy();
}

bool TBoardSaving::KeepBoardBeforePeerReplace() {
  if (!Main.BoardRoot() || Main.Closing() || (!BoardChangedSinceSave() && !FromPeer)) return true;
  // Nobody here asked for the other board: the shown one goes beside the
  // boards saved by the day, and its own file stays as it was.
  const std::string copy = KeepDatedCopy();
  if (copy.empty()) return false;
  PrintPartMessage(nullptr, "受信したボードに置き換える前のボードを保存しました: " + copy);
  return true;
}
