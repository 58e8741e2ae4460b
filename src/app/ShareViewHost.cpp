#include "app/ShareViewHost.h"

#include <algorithm>

#include "app/MainForRun.h"
#include "app/BoardRepaint.h"
#include "app/BoardSaving.h"
#include "app/PageBackdrop.h"
#include "app/PointerRouting.h"
#include "app/SeeThroughWindow.h"
#include "app/WindowTitle.h"
#include "board/ShareIndicator.h"
#include "board/TmDrawDataCache.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "model/RunState.h"
#include "net/Net.h"
#include "parts/ExeObjData.h"
#include "ui/panels/PageSelect.h"
#include "ui/seethrough/SeeThroughBoard.h"
#include "core/Messages.h"
#include "script/RunControl.h"
#include "script/RunSelection.h"
#include "storage/PFile.h"
#include "storage/VFile.h"
#include "ui/share/NetLinkPanel.h"

TShareSettings TShareViewHost::Settings() const {
  TShareSettings s;
  if (!Main.Engine()) return s;
  s.AutoServe = Main.Engine()->AutoStartNetServer != 0;
  s.AutoConnect = Main.Engine()->AutoStartNetConnect != 0;
  s.PauseAfterAction = Main.Engine()->UpdatePause;
  s.Ports = {Main.Engine()->SharePorts[0], Main.Engine()->SharePorts[1], Main.Engine()->SharePorts[2], Main.Engine()->SharePorts[3]};
  s.LinkName = Main.Engine()->LinkName;
  s.ListLinkName = Main.Engine()->DispLinkInList != 0;
  s.CreateMarker = Main.Engine()->CreateShareMarker != 0;
  s.AutoReconnect = Main.Engine()->AutoReconnect != 0;
  s.CheckSeconds = std::max(1, Main.Engine()->TimeoutCheckSeconds);
  s.SendBackdrop = Main.Engine()->SendBackImage != 0;
  s.BackdropIntervalMs = std::max(0, Main.Engine()->SendBackImageInterval);
  return s;
}

std::string TShareViewHost::BoardFilePath() const { return Main.DocumentPath(); }

std::string TShareViewHost::DataFolder() const { return Main.DataFolder(); }

bool TShareViewHost::MarkerJoinAllowed() const { return true; }

bool TShareViewHost::QuietPortSearch() const { return false; }

bool TShareViewHost::BeforeBoardReceive() {
  // Kept while its drawing layers are still there to be saved with it.
  if (!Main.Saving().KeepBoardBeforePeerReplace()) return false;
  SelectPart(nullptr);
  RunControl().RequestStop();
  RunControl().StopRun(false, true);
  Main.SetRunActive(false);
  // The old board's drawings are never written into the received one.
  if (TTmExeDM* engine = Main.Engine()) engine->FreeDrawDataCaches(true);
  return true;
}

void TShareViewHost::AfterBoardReceive() {
  TObj* board = Main.BoardRoot();
  if (!board) return;
  Main.SetShownBoard(board);
  if (TTmExeDM* engine = Main.Engine()) engine->AttachBoard(board);
  // Nothing drawn of the replaced board stays: its thumbnails, and the list
  // of its parts the repaint keeps.
  PageSelectF().ClearThumbnails();
  Main.Repaint().ForgetDrawList();
  Main.FormResize();
  RunControl().StartRun(board);
  Main.SetRunActive(RunLive());
  while (MessagePumpGuardCount() > 0) UnblockMessagePump();
  board->SetChangeFlags(board->ChangeFlags | kChangedAll);
  Main.SetPending();
  // The received board is the host's: nothing of it is this board's edit.
  Main.Saving().MarkBoardSaved();
  // It holds none of the file the replaced board came from: a save asks for
  // a name, and the board is kept when another replaces it.
  Main.SetDocumentPath({});
  Main.Saving().SetBoardFromPeer();
  Main.Title().UpdateCaption();
}

void TShareViewHost::WriteConfigStream() {
  if (TTmExeDM* engine = Main.Engine()) engine->WriteBoardConfig();
}

void TShareViewHost::ConfigStreamReceived() {
  TObj* board = Main.BoardRoot();
  if (!Main.Engine() || !board) return;
  Main.Engine()->AttachBoard(board);
  Main.FormResize();
  board->SetChangeFlags(board->ChangeFlags | kChangedAll);
  Main.SetPending();
}

void TShareViewHost::WriteDrawingStream(int page) {
  TObj* board = Main.BoardRoot();
  if (!Main.Engine() || !board || !board->GetPFile()) return;
  if (page == board->CurPage) Main.Engine()->SaveCurrentDrawData();
  TTmDrawDataCache* layer = Main.Engine()->GetPageDrawData(page);
  if (!layer) return;
  TVFile stream(board->GetPFile(), "DrawData." + std::to_string(page));
  layer->WriteTo(stream);
}

void TShareViewHost::DrawingStreamReceived(int page) {
  TObj* board = Main.BoardRoot();
  if (!Main.Engine() || !board) return;
  TTmDrawDataCache* layer = Main.Engine()->GetPageDrawData(page);
  if (!layer) return;
  std::int32_t width = 0, height = 0;
  Main.Engine()->DrawPlaneSize(width, height);
  layer->Load(width, height);
  if (page != board->CurPage) return;
  Main.Engine()->SelectPageDrawData();
  board->SetChangeFlags(board->ChangeFlags | kChangedAll);
  Main.SetPending();
}

std::array<int, 2> TShareViewHost::BoardImageSize() const {
  if (!Main.Engine() || !Main.Engine()->FrontImage) return {0, 0};
  return {Main.Engine()->FrontImage->Width, Main.Engine()->FrontImage->Height};
}

std::array<int, 4> TShareViewHost::ViewRect() const {
  if (!Main.Engine()) return {0, 0, 0, 0};
  const TRect& r = Main.Engine()->ViewRect;
  return {r.left, r.top, r.right, r.bottom};
}

void TShareViewHost::SetViewRect(const std::array<int, 4>& view) {
  TTmExeDM* engine = Main.Engine();
  if (!engine) return;
  engine->Window().SetViewRect({view[0], view[1], view[2], view[3]});
  engine->UpdateZoomState();
  if (TObj* board = Main.ShownBoard()) board->SetChangeFlags(board->ChangeFlags | kChangedAll);
  Main.SetPending();
}

int TShareViewHost::RunSpeed() const { return RunControl().GetRunSpeed(); }

void TShareViewHost::SetRunSpeed(int percent) { RunControl().SetSpeed(percent, NetF ? NetF->ShareSource : nullptr); }

bool TShareViewHost::PointerHeld() const { return Main.Pointer().ButtonsDown() != 0; }

int TShareViewHost::LastPointerAction() const { return std::max(Main.Pointer().PressTime(), Main.Pointer().ReleaseTime()); }

void TShareViewHost::StatusChanged() {
  if (TTmExeDM* engine = Main.Engine()) RedrawDialogButton(*engine);
  if (TObj* board = Main.ShownBoard()) board->SetChangeFlags(board->ChangeFlags | kChangedScreen);
  Main.SetPending();
}

void TShareViewHost::PageFollowChanged() { Main.SetPending(); }

void TShareViewHost::InvalidateBoardArea(const TRect& rect) {
  if (TTmExeDM* engine = Main.Engine()) engine->InvalidateBoardRect(rect);
}

void TShareViewHost::OpenConnectDialog(bool countdown) { ShowConnectDialog(countdown); }

namespace {

// The page background kind of a camera page.
enum class TPageBackdropKind : int { Camera = 3 };

}  // namespace

const TImg* TShareViewHost::Picture(bool& desktop) {
  desktop = false;
  TObj* board = Main.ShownBoard();
  if (!board) return nullptr;
  const int page = board->CurPage;
  if (Main.Backdrop().IsSeeThroughPage(page)) {
    desktop = true;
    return Main.SeeThrough().Picture().DesktopImage.get();
  }
  if (board->GetPageBackgroundRaw(page) != static_cast<int>(TPageBackdropKind::Camera) || !Main.Backdrop().BoardCameraPart()) return nullptr;
  auto* camera = Main.Backdrop().BoardCameraPart()->GetTypeData<TExeObjData>();
  if (!camera) return nullptr;
  if (camera->EditPicture) return camera->EditPicture.get();
  CameraPicture = camera->LoadImage(TRect{0, 0, Main.Backdrop().BoardCameraPart()->Width, Main.Backdrop().BoardCameraPart()->Height});
  return CameraPicture.get();
}
