// The open-and-add dialog (command 31) and file lists chosen elsewhere: the
// chosen pictures and boards go to the drop command, a presentation becomes
// the page background of the last page.

#include <filesystem>
#include <string>
#include <vector>

#include "app/CommandQueue.h"
#include "app/EditPanelActions.h"
#include "app/FileDrops.h"
#include "app/InsertOffer.h"
#include "app/BoardSaving.h"
#include "app/MainForRun.h"
#include "app/SlideShowOverlay.h"
#include "app/WindowDialogs.h"
#include "app/OpenByKind.h"
#include "app/PartHitTests.h"
#include "app/OpenFileKinds.h"
#include "core/Messages.h"
#include "documents/SaveNames.h"
#include "model/Obj.h"
#include "platform/Desktop.h"
#include "script/RunControl.h"
#include "storage/FileM.h"
#include "board/TmExeDM.h"

namespace fs = std::filesystem;

namespace {

// Label and pattern pairs joined by "|". filterIndex 1 selects the first pair, which covers
// pictures and presentations together.
constexpr char kAddFilter[] =
    "画像ﾌｧｲﾙ等 (*.jpeg,*.gif,*.bmp,*.dib,*.jpg,*.png,,,)|*.jpeg;*.gif;*.bmp;*.dib;*.jpg;*.png;*.jpeg;*.ppt;*.pptx;"
    "*.pptm;*.pot;*.potx;*.potm;*.pps;*.ppsx;*.ppsm|画像ﾌｧｲﾙ (*.jpeg,*.gif,*.bmp,*.dib,*.jpg,*.png)|*.jpeg;*.gif;"
    "*.bmp;*.dib;*.jpg;*.png|ﾊﾟﾜｰﾎﾟｲﾝﾄﾌｧｲﾙ (*.ppt,*.pptx,*.pptm,,,)|*.ppt;*.pptx;*.pptm;*.pot;*.potx;*.potm;*.pps;"
    "*.ppsx;*.ppsm|全てのﾌｧｲﾙ (*.*)|*.*";
// The page background kind of a presentation file.
constexpr int kFileBackdrop = 2;

// Empty paths are dropped. Through the error_code overload, a path whose check fails counts as
// missing.
std::vector<std::string> ExistingOnly(const std::vector<std::string>& paths) {
  std::vector<std::string> kept;
  std::error_code error;
  for (const std::string& path : paths)
    if (!path.empty() && fs::exists(path, error)) kept.push_back(path);
  return kept;
}

}  // namespace

void TFileDrops::OpenFilesToAdd() {
  TFileDialogRequest request;
  request.kind = TFileDialogKind::Open;
  request.title = "開く - ﾌｧｲﾙを開いて追加します";
  request.filter = kAddFilter;
  request.filterIndex = 1;
  request.defaultExtension = ".jpeg";
  request.multiple = true;
  request.folder = AddFilesFolder;
  const TFileDialogAnswer answer = Main.Dialogs().AskFileDialog(request, true);
  // Cancel or an empty selection leaves everything unchanged.
  if (!answer.accepted || answer.paths.empty()) return;
  // Remembered from the first chosen file, so the next dialog opens there.
  AddFilesFolder = fs::path(answer.paths[0]).parent_path().string();
  if (Main.ListBoardMode()) {
    // On the file-list board the first file chosen is the next board.
    const std::vector<std::string> kept = ExistingOnly({answer.paths[0]});
    if (kept.empty()) return;
    Main.SetDocumentPath(kept[0]);
    // The path is set before the stop is requested.
    RunControl().RequestStop();
    return;
  }
  // Only the first chosen file is tested. When it is a presentation, the other chosen files are
  // not added.
  if (IsPowerPointFile(answer.paths[0])) {
    TObj* board = Main.BoardRoot();
    // Moves to the last page first, so the backdrop command acts on that page.
    if (board && board->CurPage != board->PageCount() - 1) board->SetPagePositionFrom(nullptr, -1, board->PageCount() - 1);
    // Stored before the command is posted, so it is waiting when the command's handler opens it.
    Main.SlideShow().SetPendingPresentation(answer.paths[0]);
    Main.Commands().PostCommand(nullptr, kFileBackdrop, TCommandCode::SetPageBackdrop);
    return;
  }
  PostFileList(answer.paths);
}

void TFileDrops::PostFileList(const std::vector<std::string>& paths) {
  TInsertOffer& offer = Main.Offer();
  // Placement and flags are reset before the drop, so these files are added without the settings
  // of a previous insert.
  offer.Placement = 0;
  offer.Flags = 0;
  const std::vector<std::string> kept = ExistingOnly(paths);
  if (kept.empty()) return;
  // Handed on as files dropped on the main window. Only files that still exist reach it.
  TakeDroppedFiles(kept, TDropWindow::Main);
  CurrentDesktop().SetScreenCursor(kCursorDefault);
  SetProgressTitle("", false);
  ProcessMessagesGuarded();
}

void TFileDrops::OpenDataFolder() {
  // Does nothing in the run-time exe.
  if (Main.RunTimeExe()) return;
  // The engine's OpenFolder setting, or ".\\" when there is no engine, resolved through the saving
  // settings.
  const std::string folder = Main.Saving().ResolveFolderSetting(Main.Engine() ? Main.Engine()->OpenFolder : std::string(".\\"));
  SetProgressTitle("フォルダを開いています。", false);
  UpdateProgress("", -50);
  // The file "*" asks for a file manager window on the folder.
  if (FileM) FileM->QueueFileLaunch("*", folder);
  // The cursor and progress title are reset even when FileM is null and nothing was queued.
  CurrentDesktop().SetScreenCursor(kCursorDefault);
  SetProgressTitle("", false);
  ProcessMessagesGuarded();
}
