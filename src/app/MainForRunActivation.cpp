// Keeping the main window in step with its surroundings: restoring, resizing
// (and with it the mapping of board units to client pixels) and the periodic
// check of the run loop.

#include <algorithm>
#include <cstdint>

#include "app/MainForRun.h"
#include "app/MainWindowView.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "model/Obj.h"

void TMainForRunF::AppRestore() {
  if (!View || !View->Borderless()) return;
  // The monitor layout may have changed while the window was minimized.
  BoardMonitor = GetBoardMonitor();
  TRect monitor;
  if (BoardMonitor < GetMonitorRect(BoardMonitor, &monitor, nullptr)) View->SetBounds(monitor);
}

TRect TMainForRunF::FitBoardArea(int width, int height) const {
  int w = std::max(width, 1), h = std::max(height, 1);
  if (BoardRoot && BoardRoot->Width > 0 && BoardRoot->Height > 0) {
    const std::int64_t bw = BoardRoot->Width, bh = BoardRoot->Height;
    // A board stretched to another shape would turn circles into ellipses
    // and store every stroke distorted.
    if (w * bh > h * bw)
      w = static_cast<int>((h * bw + bh / 2) / bh);
    else
      h = static_cast<int>((w * bh + bw / 2) / bw);
    // A margin thinner than 2 pixels is not worth showing.
    if (width - w < 2) w = width;
    if (height - h < 2) h = height;
    w = std::max(w, 1);
    h = std::max(h, 1);
  }
  const int left = std::max(width - w, 0) / 2, top = std::max(height - h, 0) / 2;
  return {left, top, left + w, top + h};
}

void TMainForRunF::FormResize() {
  if (!BoardRoot || !View) return;
  const int width = View->ClientWidth();
  const int height = View->ClientHeight();
  // A client area of no size keeps the last usable one.
  if (width <= 0) return;
  if (height <= 0) {
    Viewport.ClientW = width;
    Viewport.ClientH = 1;
    return;
  }
  Viewport.BoardArea = FitBoardArea(width, height);
  Viewport.ClientW = Viewport.BoardArea.Width();
  Viewport.ClientH = Viewport.BoardArea.Height();
  View->SetBoardArea(Viewport.BoardArea, BackdropColour());
  if (TmExeDM) TmExeDM->ResizeBoard(nullptr, {0, 0, 1, 1}, Viewport.ClientW, Viewport.ClientH);
  UpdateBoardScale();
  PointerRefresh = true;
  if (!View->Borderless()) {
    const bool wide = View->ClientWidth() >= 100;
    if (wide != View->HasSizeBoxes()) View->SetSizeBoxes(wide);
  }
  if (PaintState == 0) {
    if (ShownBoard) ShownBoard->SetChangeFlags(kChangedLook | kChangedScreen);
    SetPending();
  }
}

void TMainForRunF::UpdateBoardScale() {
  if (!BoardRoot) return;
  Viewport.FitBoard(BoardRoot->Width, BoardRoot->Height, TmExeDM ? &TmExeDM->ViewRect : nullptr);
}

void TMainForRunF::MouseCheckTimerTimer() {
  if (!StartTimerEnabled) SweepGoneInstanceFolders();
  if (!RunActive || ProgressRestoreCount() > 0 || PeriodicCheckBusy) return;
  PeriodicCheckBusy = true;
  struct TBusyClear {
    bool& Flag;
    ~TBusyClear() { Flag = false; }
  } clear{PeriodicCheckBusy};

  // The display change waits until the screen reports a monitor again.
  if (DisplayChanged && View && !View->Monitors().empty()) DisplayChanged = false;
  if (ViewChanged) {
    ViewChanged = false;
    UpdateCaption();
  }
  if (EditorMode) {
    const TRect usable = GetUsableClientRect();
    if (usable != UsableRect) {
      if (TmExeDM) TmExeDM->PlaceToolButtons();
      UsableRect = usable;
      FormResize();
    }
    // The bar hides itself and the cursor of a resting pointer goes.
    if (TmExeDM) {
      TmExeDM->CheckToolButtonsIdle();
      ShowEngineCursor();
    }
  }
}
