// Ending a board: the close request, the exit command with its saving
// setting, the end of a run (restart or end of the program) and the end of
// the desktop session.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/MainForRun.h"
#include "app/MainWindowView.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "documents/SaveNames.h"
#include "journal/CommToBLink.h"
#include "media/camera/CaptureImageF.h"
#include "media/sound/MidiM.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "platform/ClockSource.h"
#include "platform/Desktop.h"
#include "platform/PlainFileName.h"
#include "platform/PosixFile.h"
#include "platform/PrivateFolder.h"
#include "platform/Settings.h"
#include "platform/UniqueFile.h"
#include "platform/UserFolders.h"
#include "script/RunControl.h"
#include "storage/PFile.h"
#include "ui/panels/TmExePanel2F.h"

namespace fs = std::filesystem;

namespace {

// How long a box at the end of the desktop session waits for an answer.
constexpr int kSessionEndBoxMs = 5000;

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

}  // namespace

std::string DatedSavePath(const std::string& saveFolder, const std::string& boardName, const std::tm& when) {
  char day[96];
  std::snprintf(day, sizeof day, "%04d年%02d月%02d日(%s)", when.tm_year + 1900, when.tm_mon + 1, when.tm_mday,
                kWeekdays[((when.tm_wday % 7) + 7) % 7]);
  // The name came with the board: it names a file, never a folder.
  return saveFolder + "/" + day + "/" + PlainFileName(boardName) + " " + SaveTimeText(when) + ".jpeg";
}

std::string TMainForRunF::WriteFolderSetting(const std::string& text, const std::string& fallback) const {
  return ResolveFolderSetting(BoardFromPeer ? fallback : text);
}

std::string TMainForRunF::ResolveFolderSetting(const std::string& text) const {
  if (text.find_first_not_of(' ') == std::string::npos) return UserDesktopFolder();
  std::string path = text;
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path[0] == '.') {
    std::string base = DataFolder;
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

static std::string SaveFolderOf(const TMainForRunF& form) {
  return form.WriteFolderSetting(TmExeDM ? TmExeDM->SaveFolder : std::string(".\\"), ".\\");
}

// The exit command and the end of the session give an unnamed board a name
// in a folder of the day under the folder (the save folder as a rule); a
// name already taken gets a number (" (2)") before its extension.
static bool MakeDatedName(TMainForRunF& form, const std::string& folder, std::string& path) {
  const std::string dated = DatedSavePath(folder, form.BoardRoot->Name, LocalDateTime());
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

// The forms a board goes back into its own file in: the JPEG board, the
// native container (".bhn", and ".tmr" records) and the self-running program.
// Pictures go through the picture export; anything else needs the name dialog.
enum class TOwnForm { Jpeg, Native, Exe, Picture, None };

static TOwnForm OwnFormOf(const std::string& path) {
  const std::string ext = LowerExtension(path);
  if (ext == ".jpeg" || ext == ".jpg") return TOwnForm::Jpeg;
  if (ext == ".bhn" || ext == ".tmr") return TOwnForm::Native;
  if (ext == ".exe") return TOwnForm::Exe;
  if (ext == ".bmp" || ext == ".dib" || ext == ".gif" || ext == ".png") return TOwnForm::Picture;
  return TOwnForm::None;
}

// A board saved without anyone at hand to confirm an export or a name keeps
// its own file only in the forms that take a whole board.
static bool TakesWholeBoard(const std::string& path) {
  const TOwnForm form = OwnFormOf(path);
  return form != TOwnForm::None && form != TOwnForm::Picture;
}

std::string TMainForRunF::SaveOverwrite() {
  if (!BoardRoot) return {};
  // A see-through page keeps what shows behind it.
  ComposePageImage(-1, BoardRoot.get());
  std::string path = DocumentPath;
  TOwnForm form = OwnFormOf(path);
  if (RunTimeExe) {
    // A self-running program keeps its edits in its update board beside it,
    // never in itself; it writes no other file under its name.
    if (form == TOwnForm::Jpeg || path.empty() || (form != TOwnForm::Exe && path != ExePath)) return {};
    path = UpdateBoardPath(path);
    form = TOwnForm::Jpeg;
  } else if (form == TOwnForm::Picture) {
    // A board opened from a picture is written back as pictures, in the
    // form the teacher confirms.
    BoardRoot->RefreshRecordParts(false);
    const bool exported = ExportPictures(path, BoardRoot.get());
    ViewChanged = true;
    UpdateCaption();
    return exported ? path : std::string();
  } else if (form == TOwnForm::None) {
    // No usable name (a new board, a picture, a foreign form): the teacher
    // names it, the board's name and the time proposed.
    path = AskSaveName();
    ProcessMessagesGuarded();
    if (path.empty()) return {};
    form = TOwnForm::Jpeg;
  }
  if (!BoardRoot->GetPFile()) return {};
  // A board read with errors never goes back over the file it came from:
  // what was lost there would be lost for good.
  std::string reserved;
  if (const TPFile* file = BoardRoot->GetPFile(); file->ReadFailed && !file->SaveAsidePath.empty()) {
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
  BoardRoot->RefreshRecordParts(false);
  int result = 1;
  if (form == TOwnForm::Jpeg) {
    result = WriteJpegBoard(path).empty() ? 1 : 0;
  } else {
    SetProgressTitle("ﾌｧｲﾙ保存中 - " + path, false);
    UpdateProgress("", -1);
    // The writers store the configuration and the drawings with the board.
    result = form == TOwnForm::Native ? BoardRoot->SaveBoard(path, false, 100) : BoardRoot->SaveAsExe(path);
    SetProgressTitle("", false);
  }
  if (result == 0) {
    // A self-running program keeps its own name; its update board is where
    // its edits go.
    if (!RunTimeExe) {
      // A served board's share marker follows it to its new name.
      if (NetF && path != DocumentPath) NetF->MoveShareMarker(path);
      DocumentPath = path;
    }
    MarkBoardSaved();
    // A board opened to edit another instance's part gives it back.
    if (!EditLinkKey.empty()) SendEditLinkBack();
  } else {
    RemoveReservedFile(reserved);
  }
  ViewChanged = true;
  UpdateCaption();
  // The writer has said why a save failed; the old file is as it was.
  return result == 0 ? path : std::string();
}

// The board saved under the folder of the day in folder, its own name
// unchanged; the path written, or empty.
static std::string KeepDatedCopyIn(TMainForRunF& form, const std::string& folder) {
  std::string copy;
  if (!MakeDatedName(form, folder, copy)) return {};
  const std::string own = form.DocumentPath;
  form.DocumentPath = copy;
  const std::string written = form.SaveOverwrite();
  form.DocumentPath = own;
  if (written.empty()) RemoveReservedFile(copy);
  return written;
}

std::string TMainForRunF::KeepDatedCopy() { return KeepDatedCopyIn(*this, SaveFolderOf(*this)); }

// The save folder's disk is full or gone, and nobody may be there to do
// anything about it: the board goes to the program's temporary folder or
// the session's runtime folder (another disk as a rule), and the teacher is
// told where, or that it went nowhere.
static void KeepSpareCopy(TMainForRunF& form) {
  std::vector<std::string> folders;
  for (const std::string& folder : {ProgramTempFolder(), ProgramRuntimeFolder()})
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  for (const std::string& folder : folders) {
    if (const std::string copy = KeepDatedCopyIn(form, folder); !copy.empty()) {
      ShowErrorMessage("保存先に保存出来なかったので、ﾎﾞｰﾄﾞを次の場所に保存しました。\r\r" + copy);
      return;
    }
  }
  ShowErrorMessage("ﾎﾞｰﾄﾞはどこにも保存出来ませんでした。");
}

bool TMainForRunF::SaveNamed() {
  // A self-running program saves into its update board, whatever its name.
  if (RunTimeExe) return !SaveOverwrite().empty();
  if (!DocumentPath.empty() && !TakesWholeBoard(DocumentPath)) {
    // Its own file cannot be written here: the board is kept beside the
    // boards saved by the day, and the teacher is told where.
    const std::string copy = KeepDatedCopy();
    if (copy.empty()) return false;
    ShowInfoMessage("ﾌｧｲﾙ " + DocumentPath + " にはこの形式で保存出来ないので、\r" +
                    "JPEG部品ﾌｧｲﾙとして次の場所に保存しました。\r\r" + copy);
    return true;
  }
  const std::string before = DocumentPath;
  if (DocumentPath.empty() && !MakeDatedName(*this, SaveFolderOf(*this), DocumentPath)) {
    DocumentPath = before;
    return false;
  }
  if (!SaveOverwrite().empty()) return true;
  // A board that was not saved keeps no name it never had.
  if (DocumentPath != before) RemoveReservedFile(DocumentPath);
  DocumentPath = before;
  return false;
}

void TMainForRunF::EndBoard() {
  RunControl().RequestStop();
}

bool TMainForRunF::BoardChangedSinceSave() const {
  if (!BoardRoot) return false;
  if (CommToBLinkF && CommToBLinkF->LocalEdits != EditsAtLastSave) return true;
  return TmExeDM && TmExeDM->SettingsModified;
}

void TMainForRunF::MarkBoardSaved() {
  EditsAtLastSave = CommToBLinkF ? CommToBLinkF->LocalEdits : 0;
  BoardFromPeer = false;
  if (TmExeDM) TmExeDM->SettingsModified = 0;
}

void TMainForRunF::ExitByAutoSaveMode() {
  // Nothing changed since the board was opened or saved: there is nothing to
  // save and nothing to ask.
  if (!BoardChangedSinceSave()) {
    Closing = true;
    EndBoard();
    return;
  }
  const int mode = TmExeDM ? TmExeDM->AutoSaveMode : 0;
  if (BoardRoot && (mode == 1 || (mode == 2 && !DocumentPath.empty()))) {
    if (!SaveNamed()) return;
    Closing = true;
    EndBoard();
    return;
  }
  // Without a board there is nothing to save or ask about.
  if (!BoardRoot || mode == 3) {
    Closing = true;
    EndBoard();
    return;
  }
  switch (AskExitMode(DocumentPath)) {
    case TPanel2Result::SaveAndExit:
      // Without a file dialog of its own here, an unnamed board takes the
      // exit command's dated name.
      if (!SaveNamed()) return;
      Closing = true;
      EndBoard();
      return;
    case TPanel2Result::ExitWithoutSaving:
      Closing = true;
      EndBoard();
      return;
    default:
      return;
  }
}

bool TMainForRunF::FormCloseQuery() {
  if (Closing) return true;
  // Without a board there is nothing to save, and the window must still close.
  if (EditorMode && !PlayOnly && BoardRoot) {
    // A second close while the first waits must not ask twice.
    if (CountQueuedCommands(nullptr, nullptr, TCommandCode::ExitByAutoSaveMode) == 0)
      PostCommand(nullptr, nullptr, TCommandCode::ExitByAutoSaveMode);
    return false;
  }
  if (ExitConfirm && !AskYesCancel("本当に、終了しますか？\r")) return false;
  Closing = true;
  EndBoard();
  RunActive = false;
  return true;
}

bool TMainForRunF::FormClose() {
  ClipObject.reset();
  EndBoard();
  EndPowerPoint();
  const bool free = CloseAction == 2;
  if (View) View->SetCaption("");
  // The containers of a board that still runs live in the temporary folder:
  // it goes once the board has been freed, at the close that frees the
  // window.
  if (free) RemoveTempFolder();
  // Mail attachments are kept for a day; a date a day or more away either way
  // (a clock set wrong) counts as old.
  const fs::path mailFolder = fs::path(DataFolder) / "メール送信用";
  std::error_code error;
  if (!DataFolder.empty() && fs::is_directory(mailFolder, error)) {
    const auto now = fs::file_time_type::clock::now();
    for (const fs::directory_entry& entry : fs::directory_iterator(mailFolder, error)) {
      if (!entry.is_regular_file(error)) continue;
      const auto age = now - entry.last_write_time(error);
      if (error) continue;
      if (age >= std::chrono::hours(24) || age <= -std::chrono::hours(24)) fs::remove(entry.path(), error);
    }
  }
  return free;
}

void TMainForRunF::EndBoardSession() {
  if (NetF) NetF->StopSharing();
  EndPowerPoint();
  // The board camera belongs to the board that ends; a next board starts
  // its own.
  if (BoardCameraPart && CaptureImageF) CaptureImageF->EndBoardCamera();
  BoardCameraPart = nullptr;
  if (ListBoardMode && !DocumentPath.empty()) {
    ListBoardMode = false;
    if (BoardRoot) {
      if (TmExeDM) {
        TmExeDM->FreeDrawDataCaches(true);
        TmExeDM->BoardPart = nullptr;
      }
      ShownBoard = nullptr;
      BoardRoot.reset();
    }
    ViewChanged = false;
    Busy.SetDepth(0);
    WorkPending = false;
    RunActive = false;
    EditorMode = true;
    RunTimeExe = false;
    PlayOnly = false;
    Viewport.ZoomActive = false;
    PaintState = 2;
    Volume = 100;
    Speed = 100;
    StartTimerEnabled = true;
    return;
  }
  CurrentDesktop().SetScreenCursor(kCursorHourGlass);
  PaintState = 2;
  if (BoardRoot) {
    if (TmExeDM) {
      TmExeDM->FreeDrawDataCaches(true);
      TmExeDM->BoardPart = nullptr;
    }
    ShownBoard = nullptr;
    BoardRoot.reset();
  }
  if (MidiM2) MidiM2->CloseStream();
  CloseAction = 2;
  Closing = true;
  if (View) View->CloseWindow();
}

void TMainForRunF::KeepEditedBoard() {
  if (!BoardRoot || !EditorMode || PlayOnly || Closing || !BoardChangedSinceSave()) return;
  const int mode = TmExeDM ? TmExeDM->AutoSaveMode : 0;
  if (mode == 3) return;
  // Why the save failed and where the board went instead are said together.
  TOneErrorBox oneBox;
  bool kept = false;
  if (mode == 1 || (mode == 2 && !DocumentPath.empty())) {
    const bool named = !DocumentPath.empty();
    kept = (!named || TakesWholeBoard(DocumentPath)) && SaveNamed();
    // A board its own file would not take is kept as a copy all the same.
    if (!kept && named) kept = !KeepDatedCopy().empty();
  } else {
    // Nobody can answer the exit question now: the board is kept as a copy
    // in the folder of the day, and its own file stays as it was.
    kept = !KeepDatedCopy().empty();
  }
  if (!kept && oneBox.Failed()) KeepSpareCopy(*this);
}

void TMainForRunF::OnQueryEndSession() {
  {
    // Nobody may be there to answer: what failed is said once, in a box
    // that closes itself, while the board still runs (its end closes every
    // window), and the program ends all the same.
    TBoxesCloseThemselves unanswered(kSessionEndBoxMs);
    TOneErrorBox oneBox;
    KeepEditedBoard();
  }
  Closing = true;
  EndBoard();
  RunActive = false;
}
