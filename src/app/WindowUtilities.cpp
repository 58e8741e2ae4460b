/*
 * Folder and file-dialog helpers of the main run form, plus menu handlers and cache release.
 * EnsureFolder may create a missing folder, but only in editor mode outside play-only and run-time
 * runs, and asks first unless quiet. AskFileDialog runs the desktop's dialog through
 * ExecuteDialog, which holds FileDialogOpen raised for the dialog's span.
 */
#include <filesystem>
#include <system_error>

#include "app/MainForRun.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "platform/Desktop.h"
#include "script/RunControl.h"
#include "storage/PFile.h"

bool TMainForRunF::EnsureFolder(const std::string& path, bool quiet) {
  if (!EditorMode || PlayOnly || RunTimeExe) return false;
  std::error_code ec;
  // An existing folder also answers false: true means only that the folder was just created.
  if (std::filesystem::is_directory(path, ec)) return false;
  if (!quiet && !AskYesNo(path + "\nが見つかりません。フォルダを作成してよろしいですか？")) return false;
  if (std::filesystem::create_directories(path, ec) && !ec) return true;
  ShowErrorMessage(path + " の作成に失敗しました。");
  return false;
}

bool TMainForRunF::ExecuteDialog(const std::function<bool()>& execute) {
  // While the dialog is up the board window must not push itself in front
  // of it.
  struct TDialogMark {
    // Keeps the earlier value and puts it back in the destructor, so a nested dialog leaves the
    // flag raised until the outermost one ends.
    explicit TDialogMark(bool& open) : Open(open), Before(open) { Open = true; }
    ~TDialogMark() { Open = Before; }
    bool& Open;
    bool Before;
  } mark(FileDialogOpen);
  // An empty function answers false, though the flag was raised for the call.
  return execute && execute();
}

TFileDialogAnswer TMainForRunF::AskFileDialog(const TFileDialogRequest& request, bool busy) {
  if (busy) CurrentDesktop().SetScreenCursor(kCursorHourGlass);
  TFileDialogAnswer answer;
  ExecuteDialog([&] {
    answer = CurrentDesktop().RunFileDialog(request);
    return answer.accepted;
  });
  if (busy) CurrentDesktop().SetScreenCursor(kCursorDefault);
  return answer;
}

void TMainForRunF::VersionMItemClick() { ShowInfoMessage("タルモラ プロ\rバージョン 13.0.7"); }

void TMainForRunF::SaveAVIFileMItemClick() { PostCommand(nullptr, nullptr, TCommandCode::SaveMovie); }

void TMainForRunF::ReleaseMemoryCaches() {
  if (TmExeDM) TmExeDM->FreeDrawDataCaches(false);
  TObj* running = RunControl().GetRunRoot() ? RunControl().GetRunRoot()->Root : nullptr;
  if (running && running->GetPFile()) running->GetPFile()->FlushCache();
  // The running root and BoardRoot may be one object; the comparison keeps its file cache from
  // being flushed twice.
  if (BoardRoot && BoardRoot.get() != running && BoardRoot->GetPFile()) BoardRoot->GetPFile()->FlushCache();
}
