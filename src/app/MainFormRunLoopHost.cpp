#include "app/MainFormRunLoopHost.h"

#include <algorithm>

#include "app/MainForRun.h"
#include "app/BoardEnding.h"
#include "app/CommandQueue.h"
#include "app/PartHitTests.h"
#include "app/PointerRouting.h"
#include "app/SeeThroughWindow.h"
#include "app/SlideShowOverlay.h"
#include "app/WindowPicture.h"
#include "app/WindowTitle.h"
#include "app/BoardRepaint.h"
#include "board/BoardMenu.h"
#include "board/CursorChoice.h"
#include "board/TmExeDM.h"
#include "core/Clock.h"
#include "core/CursorIds.h"
#include "journal/UndoHistory.h"
#include "media/camera/CaptureImageF.h"
#include "model/ObjRef.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "script/PointerState.h"
#include "ui/panels/PageSelect.h"

bool TMainFormRunLoopHost::EnginePainting() const { return TmExeDM && TmExeDM->PaintNesting != 0; }

void TMainFormRunLoopHost::ReleasePaintHold() {
  if (TmExeDM) TmExeDM->Window().EndPaints();
}

void TMainFormRunLoopHost::EndBoardSession() {
  if (MainForRunF) MainForRunF->Ending().EndBoardSession();
}

void TMainFormRunLoopHost::ResetInputState() {
  if (MainForRunF) MainForRunF->ResetInputState();
}

// The undo or redo the user asked for runs here, once per tick, never inside
// the handler that asked.
void TMainFormRunLoopHost::RunPendingWork() {
  // Live sharing moves its traffic while a board is open: the tick runs when
  // a socket is ready or sharing's alarm is due, and on every other tick.
  if (NetF && MainForRunF && MainForRunF->BoardRoot()) {
    NetF->PumpServer();
    NetF->PumpClient();
  }
  // The transparent-board refresh, before the repaint that shows it.
  if (MainForRunF && MainForRunF->BoardRoot()) MainForRunF->SeeThrough().SyncTransparentBoard();
  if (CaptureImageF) CaptureImageF->UpdateCameraParts();
  if (TUndoHistory* history = UndoHistory()) history->RunPendingUndo();
  if (MainForRunF && MainForRunF->WorkPending()) MainForRunF->RunPending();
  // Last: at most one thumbnail of the page list.
  if (MainForRunF)
    PageSelectF().UpdateThumbnails(MainForRunF->Pointer().ButtonsDown() != 0, MainForRunF->Pointer().ReleaseTime(), MillisecondsOfDay());
}

bool TMainFormRunLoopHost::PendingWork() const {
  const TUndoHistory* history = UndoHistory();
  // The transparent board refreshes its desktop copy every tick it is on.
  return (MainForRunF && (MainForRunF->WorkPending() || MainForRunF->SeeThrough().TransparentBoard() != MainForRunF->SeeThrough().Picture().On() ||
                          MainForRunF->SeeThrough().Picture().On())) || (history && history->UndoPending()) ||
         (CaptureImageF && CaptureImageF->FramesArrived) ||
         (NetF && MainForRunF && MainForRunF->BoardRoot() && NetF->NeedsPump());
}

void TMainFormRunLoopHost::CloseMainWindow() {
  if (MainForRunF) MainForRunF->Close();
}

void TMainFormRunLoopHost::CarrySelectedPartToPage(TObj* board, int pageLeft) {
  TObjRef alive = board;
  if (TmExeDM) TmExeDM->CarrySelectedPartToPage(board, pageLeft);
  // Turned to the next page: what shows behind the board turns on with it.
  if (alive && MainForRunF && board->CurPage == pageLeft + 1) MainForRunF->SlideShow().AdvanceBackdrop();
}

void TMainFormRunLoopHost::UpdateCaption() {
  if (MainForRunF) MainForRunF->Title().UpdateCaption();
}

void TMainFormRunLoopHost::SetPageNumberHighlight(bool on) {
  if (TmExeDM && MainForRunF && MainForRunF->EditorMode()) TmExeDM->SetPageNumberHighlight(on);
}

bool TMainFormRunLoopHost::Closing() const { return MainForRunF && MainForRunF->Closing(); }

void TMainFormRunLoopHost::TypeCharOnBoard(TObj* part, char32_t character) {
  if (TmExeDM) TmExeDM->TypeCharOnBoard(part, character);
}

void TMainFormRunLoopHost::AddNamedTextPart(TObj* parent, const std::string& name) {
  if (MainForRunF) MainForRunF->Commands().PostCommandText(nullptr, parent, name, TCommandCode::AddNamedTextPart);
}

int TMainFormRunLoopHost::PressTime() const { return MainForRunF ? MainForRunF->Pointer().PressTime() : 0; }

int TMainFormRunLoopHost::ReleaseTime() const { return MainForRunF ? MainForRunF->Pointer().ReleaseTime() : 0; }

void TMainFormRunLoopHost::DrawSoftKeyboard(TObj* part, int code) {
  if (TmExeDM) TmExeDM->DrawSoftKeyboard(part, code);
}

std::vector<std::unique_ptr<TPointerState>>* TMainFormRunLoopHost::PenStates() {
  return MainForRunF ? &MainForRunF->Pointer().PenStates() : nullptr;
}

const TBoardViewport& TMainFormRunLoopHost::Viewport() const {
  // Scale 1 and origin 0 while no window exists.
  static const TBoardViewport unshown;
  return MainForRunF ? MainForRunF->Viewport() : unshown;
}

TObj* TMainFormRunLoopHost::HitTestParts(double x, double y, THitZone& zone, TObj* moving) {
  zone = THitZone::None;
  return MainForRunF ? MainForRunF->HitTests().HitTestParts(x, y, zone, moving) : nullptr;
}

TObj* TMainFormRunLoopHost::FindDropTargetPart(TObj* part, double x, double y) {
  if (!MainForRunF) return nullptr;
  // The part under the dragged one (looked through) that is not inside it.
  THitZone zone = THitZone::None;
  TObj* hit = MainForRunF->HitTests().HitTestParts(x, y, zone, part);
  while (hit && part && part->Contains(hit)) hit = hit->Parent;
  return hit == part ? nullptr : hit;
}

bool TMainFormRunLoopHost::LeftButtonHeld() const { return MainForRunF && (MainForRunF->Pointer().ButtonsDown() & 1) != 0; }

void TMainFormRunLoopHost::SetPointerCursor(int cursor) {
  if (!MainForRunF || !TmExeDM) return;
  const int index = cursor - kFirstCursorId;
  if (index >= 0 && index < kCursorCount)
    TmExeDM->Window().SetCursor(kCursorArt[static_cast<std::size_t>(index)].Name);
  else
    TmExeDM->Window().SetCursor("");
  MainForRunF->Picture().ShowEngineCursor();
}

int TMainFormRunLoopHost::ChooseSizeCursor(const TObj* part, const TObj* frame, THitZone zone, int mode) const {
  return ::ChooseSizeCursor(part, frame, zone, mode);
}

// No window action turns the board's own cursor on: the run engine's choice
// stands.
bool TMainFormRunLoopHost::OwnCursorSwitch() const { return false; }

int TMainFormRunLoopHost::GridSize() const {
  if (!TmExeDM || !TmExeDM->GridOn) return 0;
  // The grid that is drawn while it is switched on.
  constexpr std::size_t kShownGrid = 3;
  return std::max(0, TmExeDM->GridStyles[kShownGrid].Spacing);
}

bool TMainFormRunLoopHost::TwoFingerGestures() const { return TmExeDM && TmExeDM->PinchZoom != 0; }

double TMainFormRunLoopHost::ZoomToFactor(double factor, std::int32_t x, std::int32_t y, double dx, double dy) {
  return TmExeDM ? TmExeDM->ZoomToFactor(factor, x, y, dx, dy) : 1;
}

TRect TMainFormRunLoopHost::ViewRect() const { return TmExeDM ? TmExeDM->ViewRect : TRect{}; }

// A pinch cut short may leave its last view waiting for the next repaint
// pass: it is applied now, and the zoom state, the tool buttons, the board's
// picture and the title follow it.
void TMainFormRunLoopHost::ViewChanged() {
  if (!TmExeDM || !MainForRunF) return;
  TTmExeDM& dm = *TmExeDM;
  dm.ApplyPendingView();
  dm.UpdateZoomState();
  dm.PlaceToolButtons();
  if (dm.FrontImage) dm.InvalidateBoardRect(dm.FrontImage->Bounds);
  MainForRunF->Repaint().MarkViewChanged();
}

void TMainFormRunLoopHost::PostPendingGesture(bool forced) {
  if (TmExeDM) TmExeDM->PostPendingGesture(forced);
}

bool TMainFormRunLoopHost::EditorMode() const { return MainForRunF && MainForRunF->EditorMode(); }

void TMainFormRunLoopHost::ZoomKey(int which) {
  if (!TmExeDM) return;
  TmExeDM->ZoomMItemClick(which == 0 ? TMenuItemId::Zoom100 : which == 1 ? TMenuItemId::ZoomIn : TMenuItemId::ZoomOut);
}

void TMainFormRunLoopHost::PostLastPageCommand() {
  if (MainForRunF) MainForRunF->Commands().PostCommand(nullptr, nullptr, TCommandCode::NextPage);
}

bool TMainFormRunLoopHost::PlayOnly() const { return MainForRunF && MainForRunF->PlayOnly(); }

void TMainFormRunLoopHost::DrawLineOnPage(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                                          std::int32_t ink, std::int32_t width) {
  if (TmExeDM) TmExeDM->DrawLineOnPage(x0, y0, x1, y1, ink, width);
}

void TMainFormRunLoopHost::LayerHalfSize(std::int32_t& width, std::int32_t& height) const {
  width = TmExeDM ? TmExeDM->DrawWidth : 0;
  height = TmExeDM ? TmExeDM->DrawHeight : 0;
}

TLayerAccess TMainFormRunLoopHost::PageLayer() {
  if (!TmExeDM || !TmExeDM->DrawBuffer) return {};
  return {TmExeDM->DrawBuffer, TmExeDM->DrawBuffer + TmExeDM->ChangedPlaneOffset, TmExeDM->DrawWidth,
          TmExeDM->DrawHeight};
}

void TMainFormRunLoopHost::LayerChanged(const TRect& rect) {
  if (!TmExeDM || TmExeDM->DrawWidth <= 0 || TmExeDM->DrawHeight <= 0) return;
  TTmExeDM& dm = *TmExeDM;
  dm.Window().DrawingChangedAt(rect);
  // Layer pixels onto the board's.
  const std::int64_t bw = dm.BoardWidth, bh = dm.BoardHeight, dw = dm.DrawWidth, dh = dm.DrawHeight;
  const auto scaled = [](std::int64_t v, std::int64_t num, std::int64_t den) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v * num / den, INT32_MIN, INT32_MAX));
  };
  // A zoomed view repaints whole: the changed area is small next to a step.
  if (dm.FrontImage && dm.ViewRect != dm.FrontImage->Bounds) {
    dm.InvalidateBoardRect(dm.FrontImage->Bounds);
    return;
  }
  dm.InvalidateBoardRect({scaled(rect.left, bw, dw) - 1, scaled(rect.top, bh, dh) - 1, scaled(rect.right, bw, dw) + 1,
                          scaled(rect.bottom, bh, dh) + 1});
}

void TMainFormRunLoopHost::RedrawPageDrawing() {
  if (!TmExeDM) return;
  // The decoded plane kept for exports is dropped: it may hold what they drew.
  TmExeDM->DrawPageDrawData(nullptr, nullptr, -1);
  if (TmExeDM->FrontImage) TmExeDM->InvalidateBoardRect(TmExeDM->FrontImage->Bounds);
}
