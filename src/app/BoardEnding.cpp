// Ending a board: the close request, the exit command with its saving
// setting, the end of a run (restart or end of the program), the end of the
// desktop session, and another board taking the shown one's place: the run
// of the old one stops, the engine and the run move to the new one, and the
// old board goes.

#include "app/BoardEnding.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/BoardClipboard.h"
#include "app/BoardRepaint.h"
#include "app/BoardSaving.h"
#include "app/CommandDispatcher.h"
#include "app/CommandQueue.h"
#include "app/MainForRun.h"
#include "app/MainWindowView.h"
#include "app/PageBackdrop.h"
#include "app/SlideShowOverlay.h"
#include "app/StartUp.h"
#include "app/TempFolder.h"
#include "app/WindowModes.h"
#include "app/WindowTitle.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "media/sound/MidiM.h"
#include "model/Obj.h"
#include "model/OpenedRoot.h"
#include "model/RunState.h"
#include "net/Net.h"
#include "net/SendBoardHost.h"
#include "platform/Desktop.h"
#include "script/RunServices.h"
#include "script/RunControl.h"
#include "script/RunSelection.h"
#include "script/run/SimMain.h"
#include "storage/PFile.h"
#include "ui/panels/PageSelect.h"
#include "ui/panels/TmExePanel2F.h"

namespace fs = std::filesystem;

namespace {

// How long a box at the end of the desktop session waits for an answer.
constexpr int kSessionEndBoxMs = 5000;

}  // namespace

TBoardEnding::TBoardEnding(TMainForRunF& main) : TMainFeature(main) {
  TCommandDispatcher& commands = Main.Dispatcher();
  commands.Register(TCommandCode::CloseWindow, [this](TEventData&) {
    Main.SetClosing(true);
    Main.Close();
  });
  commands.Register(TCommandCode::ExitByAutoSaveMode, [this](TEventData&) { ExitByAutoSaveMode(); });
  commands.Register(TCommandCode::ReplaceBoard, [this](TEventData& item) {
    // The loose board posted is handed over with the command.
    TObj* board = item.Argument.Part.Get();
    if (board && !board->Parent && board != Main.BoardRoot()) {
      std::unique_ptr<TObj> received(board);
      const bool fromPeer = item.Data.Number == kBoardFromPeer;
      // A board that could not be kept is not replaced by one nobody here
      // asked for.
      if (fromPeer && !Main.Saving().KeepBoardBeforePeerReplace()) {
        PrintPartMessage(nullptr, "ボードを保存できなかったため、受信したボードを受け取りませんでした。");
        return;
      }
      ReplaceBoard(std::move(received), false);
      if (fromPeer) {
        // Its container is a scratch file, no file of the user's: a save
        // asks for a name.
        Main.SetDocumentPath({});
        Main.Title().UpdateCaption();
        Main.Saving().SetBoardFromPeer();
      }
    }
  });
}

void TBoardEnding::EndBoard() {
  RunControl().RequestStop();
}

void TBoardEnding::EndClosing() {
  Main.SetClosing(true);
  EndBoard();
}

void TBoardEnding::ExitByAutoSaveMode() {
  // Nothing changed since the board was opened or saved: there is nothing to
  // save and nothing to ask.
  if (!Main.Saving().BoardChangedSinceSave()) {
    EndClosing();
    return;
  }
  const int mode = Main.Engine() ? Main.Engine()->AutoSaveMode : 0;
  if (Main.BoardRoot() && (mode == 1 || (mode == 2 && !Main.DocumentPath().empty()))) {
    if (!Main.Saving().SaveNamed()) return;
    EndClosing();
    return;
  }
  // Without a board there is nothing to save or ask about.
  if (!Main.BoardRoot() || mode == 3) {
    EndClosing();
    return;
  }
  switch (AskExitMode(Main.DocumentPath())) {
    case TPanel2Result::SaveAndExit:
      // Without a file dialog of its own here, an unnamed board takes the
      // exit command's dated name.
      if (!Main.Saving().SaveNamed()) return;
      EndClosing();
      return;
    case TPanel2Result::ExitWithoutSaving:
      EndClosing();
      return;
    default:
      return;
  }
}

bool TBoardEnding::FormCloseQuery() {
  if (Main.Closing()) return true;
  // Without a board there is nothing to save, and the window must still close.
  if (Main.EditorMode() && !Main.PlayOnly() && Main.BoardRoot()) {
    // A second close while the first waits must not ask twice.
    if (Main.Commands().CountQueuedCommands(nullptr, nullptr, TCommandCode::ExitByAutoSaveMode) == 0)
      Main.Commands().PostCommand(nullptr, nullptr, TCommandCode::ExitByAutoSaveMode);
    return false;
  }
  if (ExitConfirm && !AskYesCancel("本当に、終了しますか？\r")) return false;
  EndClosing();
  Main.SetRunActive(false);
  return true;
}

bool TBoardEnding::FormClose() {
  Main.Clipboard().DropClipObject();
  EndBoard();
  Main.SlideShow().EndPowerPoint();
  const bool free = Action == 2;
  if (Main.View()) Main.View()->SetCaption("");
  // The containers of a board that still runs live in the temporary folder:
  // it goes once the board has been freed, at the close that frees the
  // window.
  if (free) Main.Temp().Remove();
  // Mail attachments are kept for a day; a date a day or more away either way
  // (a clock set wrong) counts as old.
  const fs::path mailFolder = fs::path(Main.DataFolder()) / "メール送信用";
  std::error_code error;
  if (!Main.DataFolder().empty() && fs::is_directory(mailFolder, error)) {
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

void TBoardEnding::FreeBoard() {
  if (!Main.BoardRoot()) return;
  if (Main.Engine()) {
    Main.Engine()->FreeDrawDataCaches(true);
    Main.Engine()->Window().DetachBoard();
  }
  Main.SetShownBoard(nullptr);
  Main.SetBoardRoot(nullptr);
}

void TBoardEnding::EndBoardSession() {
  if (NetF) NetF->StopSharing();
  Main.SlideShow().EndPowerPoint();
  Main.Backdrop().EndBoardCamera();
  if (Main.ListBoardMode() && !Main.DocumentPath().empty()) {
    Main.SetListBoardMode(false);
    FreeBoard();
    Main.Repaint().TakeViewChanged();
    Main.Busy().SetDepth(0);
    Main.SetPending(false);
    Main.SetRunActive(false);
    Main.SetEditorMode(true);
    Main.SetRunTimeExe(false);
    Main.SetPlayOnly(false);
    Main.Viewport().ZoomActive = false;
    Main.SetPaintState(2);
    Main.SetVolume(100);
    Main.SetSpeed(100);
    Main.StartUp().SetStartTimerEnabled(true);
    return;
  }
  CurrentDesktop().SetScreenCursor(kCursorHourGlass);
  Main.SetPaintState(2);
  FreeBoard();
  if (MidiM2) MidiM2->CloseStream();
  Action = 2;
  Main.SetClosing(true);
  if (Main.View()) Main.View()->CloseWindow();
}

void TBoardEnding::OnQueryEndSession() {
  {
    // Nobody may be there to answer: what failed is said once, in a box
    // that closes itself, while the board still runs (its end closes every
    // window), and the program ends all the same.
    TBoxesCloseThemselves unanswered(kSessionEndBoxMs);
    TOneErrorBox oneBox;
    Main.Saving().KeepEditedBoard();
  }
  EndClosing();
  Main.SetRunActive(false);
}

void TBoardEnding::ReplaceBoard(std::unique_ptr<TObj> board, bool restoreWindow) {
  if (!board) return;
  MakeOpenedRootImage(*board);
  if (SimMainF) {
    SelectPart(nullptr);
    SimMainF->SimMainLoopTimerEnabled = false;
    RunControl().RequestStop();
    // The old board stays open until it is freed below.
    RunControl().StopRun(false, true);
  }
  Main.SetRunActive(false);

  std::unique_ptr<TObj> old = Main.TakeBoardRoot();
  Main.SetBoardRoot(std::move(board));
  TObj* root = Main.BoardRoot();
  Main.SetShownBoard(root);
  const TPFile* file = root->GetPFile();
  Main.SetDocumentPath(file ? file->FileName : std::string());
  // The drawing layers of the old board are dropped with it, never written
  // into the new one.
  if (TTmExeDM* engine = Main.Engine()) engine->AttachBoard(root);
  PageSelectF().ClearThumbnails();
  Main.Repaint().ForgetDrawList();
  Main.FormResize();
  if (Main.Engine()) {
    Main.Engine()->Window().SetBoardSize(root->Width, root->Height);
  }
  RunControl().StartRun(root);
  Main.SetRunActive(RunLive());

  if (TMainWindowView* view = Main.View(); restoreWindow && view && !view->Borderless()) {
    view->ShowNormal();
    if (TTmExeDM* engine = Main.Engine()) engine->Window().SetWindowRect({});
    view->SetBounds(Main.WindowModes().GetStartWindowRect());
  }
  old.reset();
  // StopRun held the pump for the board that followed; this is it.
  while (MessagePumpGuardCount() > 0) UnblockMessagePump();
  Main.Title().UpdateCaption();
  Main.ShownBoard()->SetChangeFlags(Main.ShownBoard()->ChangeFlags | kChangedAll);
  Main.SetPending();
  // The board handed over is the one to compare later edits with.
  Main.Saving().MarkBoardSaved();
  if (NetF) NetF->RestartForBoard(Main.BoardRoot());
}
