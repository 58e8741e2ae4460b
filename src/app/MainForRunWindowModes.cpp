// Window modes of the main window, the choice of monitor and the window's
// placement.

#include <cstdint>

#include "app/MainForRun.h"
#include "app/MainWindowView.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "platform/Desktop.h"

namespace {

// Empty rectangles count as zero; the product is taken in 64 bits so a large monitor's width times
// height cannot overflow int.
std::int64_t Area(const TRect& r) {
  if (r.IsEmpty()) return 0;
  return static_cast<std::int64_t>(r.Width()) * r.Height();
}

TRect ToRect(const TConfigRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }
TConfigRect ToConfigRect(const TRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// A parked window stands at this left edge while the slide show is in front.
constexpr std::int32_t kParkedLeft = -15000;

}  // namespace

// Returns a zero-based monitor index: a configured OutputMonitor within 1..count wins (2 with
// three monitors gives index 1), otherwise the monitor the window overlaps most, and 0 without a
// view or when none overlaps.
int TMainForRunF::GetBoardMonitor() {
  if (!View) return 0;
  const std::vector<TMonitor> monitors = View->Monitors();
  const int count = static_cast<int>(monitors.size());
  const int configured = TmExeDM ? TmExeDM->OutputMonitor : 0;
  if (configured > 0 && configured <= count) return configured - 1;
  TRect reference = View->Bounds();
  // A window parked at kParkedLeft lies off every monitor, so a 200-pixel square around the cursor
  // is measured instead.
  if (reference.left == kParkedLeft) {
    const TDesktopPoint cursor = CurrentDesktop().CursorPos();
    reference = {cursor.x - 100, cursor.y - 100, cursor.x + 100, cursor.y + 100};
  }
  int best = 0;
  std::int64_t bestArea = 0;
  for (int i = 0; i < count; ++i) {
    const std::int64_t area = Area(IntersectRects(reference, monitors[static_cast<std::size_t>(i)].Bounds));
    // Strict greater-than keeps the lowest index on ties and leaves 0 when no monitor overlaps at
    // all.
    if (area > bestArea) {
      best = i;
      bestArea = area;
    }
  }
  return best;
}

// A negative n picks the board's monitor; the out-rectangles are written only when n is below the
// monitor count, and the return is that count, or 0 without a view.
int TMainForRunF::GetMonitorRect(int n, TRect* monitorRect, TRect* workArea) {
  if (!View) return 0;
  if (n < 0) n = GetBoardMonitor();
  const std::vector<TMonitor> monitors = View->Monitors();
  const int count = static_cast<int>(monitors.size());
  if (n < count) {
    if (monitorRect) *monitorRect = monitors[static_cast<std::size_t>(n)].Bounds;
    if (workArea) *workArea = monitors[static_cast<std::size_t>(n)].WorkArea;
  }
  return count;
}

// Also stores the chosen monitor in BoardMonitor and writes the resulting rectangle back into the
// configuration.
TRect TMainForRunF::GetStartWindowRect() {
  BoardMonitor = GetBoardMonitor();
  TRect work;
  GetMonitorRect(BoardMonitor, nullptr, &work);
  const TRect bounds = View ? View->Bounds() : TRect{};
  // The frame size is the window's outer size less its client size, and zero without a view.
  const int frameW = View ? bounds.Width() - View->ClientWidth() : 0;
  const int frameH = View ? bounds.Height() - View->ClientHeight() : 0;

  TRect r = TmExeDM ? ToRect(TmExeDM->WindowRect) : TRect{};
  // A saved rectangle is dropped when its title strip, from its top edge down by the frame height,
  // misses the work area entirely, so the window cannot reopen out of reach.
  if (!r.IsEmpty() && IntersectRects({r.left, r.top, r.right, r.top + frameH}, work).IsEmpty()) r = {};
  if (r.IsEmpty()) {
    std::int32_t w = BoardRoot ? BoardRoot->Width : 640;
    std::int32_t h = BoardRoot ? BoardRoot->Height : 480;
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    // In editor mode a small board is scaled up, keeping its aspect, to at least 640 wide and then
    // 480 high: 320x200 becomes 640x400, then 768x480.
    if (EditorMode) {
      if (w < 640) {
        h = static_cast<std::int32_t>(640.0 / w * h);
        w = 640;
      }
      if (h < 480 && h > 0) {
        w = static_cast<std::int32_t>(480.0 / h * w);
        h = 480;
      }
    }
    // Shrinks until the window fits: one 3/4 step if that suffices, else halve and retry, for at
    // most 20 rounds. With 1900x1000 free and no frame, 2000x1500 fails, 1500x1125 is still too
    // tall, so it halves to 1000x750, which fits.
    for (int round = 0; round < 20; ++round) {
      if (w + frameW <= work.Width() && h + frameH <= work.Height()) break;
      if (w * 3 / 4 + frameW <= work.Width() && h * 3 / 4 + frameH <= work.Height()) {
        w = w * 3 / 4;
        h = h * 3 / 4;
        break;
      }
      w /= 2;
      h /= 2;
    }
    const int width = w + frameW;
    const int height = h + frameH;
    const int left = work.left + (work.Width() - width) / 2;
    const int top = work.top + (work.Height() - height) / 2;
    r = {left, top, left + width, top + height};
  }
  if (TmExeDM) TmExeDM->WindowRect = ToConfigRect(r);
  return r;
}

// True when the board fits on the monitor at its own size but not inside the work area once the
// window frame is added.
bool TMainForRunF::BoardFillsItsMonitor() {
  if (!View || !BoardRoot) return false;
  TRect monitor;
  TRect work;
  GetMonitorRect(-1, &monitor, &work);
  const TRect bounds = View->Bounds();
  const int frameW = bounds.Width() - View->ClientWidth();
  const int frameH = bounds.Height() - View->ClientHeight();
  const int w = BoardRoot->Width, h = BoardRoot->Height;
  return w <= monitor.Width() && h <= monitor.Height() &&
         (w + frameW > work.Width() || h + frameH > work.Height());
}

TRect TMainForRunF::GetUsableClientRect() {
  if (!View) return {};
  // In the board's pixels: the board's area of the window, less what the
  // panels of a full screen cover.
  const TRect area = FitBoardArea(View->ClientWidth(), View->ClientHeight());
  const TRect board{0, 0, area.Width(), area.Height()};
  // Only a borderless window is clipped to the work area; a framed one keeps its whole board area.
  if (!View->Borderless()) return board;
  TRect monitor;
  TRect work;
  GetMonitorRect(-1, &monitor, &work);
  // The board area's top-left in desktop coordinates; shifting the work area by it puts both
  // rectangles in the same coordinates before intersecting.
  const int dx = monitor.left + area.left, dy = monitor.top + area.top;
  return IntersectRects({work.left - dx, work.top - dy, work.right - dx, work.bottom - dy}, board);
}

// Accepts modes 0, 2, 4 and 7 only; mode 2 covers the whole monitor without a border, the others
// give a framed window, and mode 7, or a saved rectangle off the work area, fits a default
// rectangle and is then stored as 0.
void TMainForRunF::SetWindowMode(int mode) {
  if (!View || (mode != 0 && mode != 2 && mode != 4 && mode != 7)) return;
  // The current page's background kind decides transparency and stay-on-top below; it is 0 with no
  // board shown.
  const int kind = ShownBoard ? ShownBoard->GetPageBackground(ShownBoard->CurPage) : 0;
  BackdropKind = kind;
  TRect monitor;
  TRect work;
  GetMonitorRect(-1, &monitor, &work);

  if (mode == 2) {
    View->SetBorderless(true);
    MinimizeFamilyWindows();
    View->SetBounds(monitor);
    // The transparent board itself (the see-through window) is switched by
    // the flag; zooming back to the whole board belongs to the zoom view.
    if (WindowMode != 2 && kind == 1) TransparentBoard = true;
    // Kind 2 turns transparent only while a PowerPoint mode is set, and then brings the slide show
    // window forward.
    if (WindowMode != 2 && kind == 2 && PowerPointMode != 0) {
      TransparentBoard = true;
      ShowSlideShowWindow(true);
    }
  } else {
    if (View->Borderless() && PowerPointMode != 0) ShowSlideShowWindow(false);
    // The configured rectangle is read before SetBorderless(false) and written back after it, so
    // GetStartWindowRect below sees the value from before that call.
    const TConfigRect kept = TmExeDM ? TmExeDM->WindowRect : TConfigRect{};
    TransparentBoard = false;
    View->SetBorderless(false);
    if (TmExeDM) TmExeDM->WindowRect = kept;
    View->ShowNormal();
    bool fittedDefault = mode == 7;
    if (!fittedDefault) {
      const TRect normal = GetStartWindowRect();
      if (IntersectRects(normal, work).IsEmpty()) {
        fittedDefault = true;
      } else if (View->Bounds() != normal) {
        View->SetBounds(normal);
      }
    }
    if (fittedDefault) {
      // Clearing the configured rectangle makes GetStartWindowRect compute a centered, fitted
      // default; if the window already has those bounds, the rectangle remembered last time is
      // restored instead, so repeated mode 7 alternates between the two.
      const TRect previous = TmExeDM ? ToRect(TmExeDM->WindowRect) : View->Bounds();
      if (TmExeDM) TmExeDM->WindowRect = {};
      const TRect fitted = GetStartWindowRect();
      if (View->Bounds() != fitted) {
        View->SetBounds(fitted);
        SavedWindowRect = previous;
      } else if (!SavedWindowRect.IsEmpty()) {
        View->SetBounds(SavedWindowRect);
      }
      mode = 0;
    }
  }

  WindowMode = mode;
  if (TmExeDM) TmExeDM->WindowMode = mode;
  // The window stays on top when borderless over a kind-1 page or in mode 4; otherwise it drops
  // stay-on-top and is raised.
  if ((View->Borderless() && kind == 1) || mode == 4) {
    View->SetStayOnTop(true);
    KeepOnTop();
  } else {
    View->SetStayOnTop(false);
    View->Raise();
  }
  // Every change flag is set so the whole board repaints in its new window.
  if (ShownBoard) ShownBoard->SetChangeFlags(kChangedAll);
  SetPending();
}

// A borderless window takes the whole work area; otherwise the client is sized to the board, 1x1
// without one, by the same 3/4-then-halve shrinking as GetStartWindowRect, and centered.
void TMainForRunF::FitWindowToBoard() {
  if (!View) return;
  TRect work;
  GetMonitorRect(-1, nullptr, &work);
  if (View->Borderless()) {
    View->SetBounds(work);
    return;
  }
  const TRect bounds = View->Bounds();
  const int frameW = bounds.Width() - View->ClientWidth();
  const int frameH = bounds.Height() - View->ClientHeight();
  std::int32_t a = BoardRoot ? BoardRoot->Width : 1;
  std::int32_t b = BoardRoot ? BoardRoot->Height : 1;
  for (int round = 0; round < 20; ++round) {
    if (frameW + a <= work.Width() && frameH + b <= work.Height()) break;
    if (frameW + a * 3 / 4 <= work.Width() && frameH + b * 3 / 4 <= work.Height()) {
      a = a * 3 / 4;
      b = b * 3 / 4;
      break;
    }
    a /= 2;
    b /= 2;
  }
  const int width = frameW + a;
  const int height = frameH + b;
  const int left = work.left + (work.Width() - width) / 2;
  const int top = work.top + (work.Height() - height) / 2;
  View->SetBounds({left, top, left + width, top + height});
}

void TMainForRunF::KeepOnTop() {
  // Does nothing while a file dialog is open or the main form is disabled.
  if (!View || FileDialogOpen || CurrentDesktop().MainFormDisabled()) return;
  View->SetStayOnTop(true);
}

void TMainForRunF::OnWindowPosChanged() {
  // Records the bounds only for a normal, framed, non-transparent editor window during a run; an
  // empty or inverted rectangle is ignored.
  if (!View || !TmExeDM || !RunActive || !EditorMode || PlayOnly) return;
  if (View->Minimized() || View->Maximized() || View->Borderless() || TransparentBoard) return;
  const TRect bounds = View->Bounds();
  if (bounds.left < bounds.right) TmExeDM->WindowRect = ToConfigRect(bounds);
}

void TMainForRunF::CloseOtherForms() {
  // Only a shown borderless window closes the other windows, after being kept on top.
  if (!View || !View->Borderless() || View->Minimized()) return;
  KeepOnTop();
  View->CloseOtherWindows();
}

// Moving the window is refused while a progress display is active.
bool TMainForRunF::OnWindowMove() { return !IsProgressActive(); }

// Kinds 0 to 3 are accepted; 0 ends transparency, 1 goes transparent over the whole zoomed-out
// board, 2 opens any pending presentation and goes transparent over the slide show when a
// PowerPoint mode is set, and 3 only sets the page background.
void TMainForRunF::SetPageBackdrop(int kind, bool keepPicture) {
  if (!ShownBoard || kind < 0 || kind > 3) return;
  if (keepPicture) {
    // What showed behind the page stays on it as a picture; the new
    // backdrop goes on a page of its own.
    ComposePageImage(-1, nullptr);
    // For kinds other than 2 a page is inserted and backdrop pictures flagged; ShownBoard is
    // checked again after these calls before each use.
    if (kind != 2 && TmExeDM && ShownBoard) {
      TmExeDM->InsertPage(ShownBoard, false, true, false);
      PageHasBackdropPictures(-1, true);
      if (ShownBoard && kind != ShownBoard->GetPageBackground(ShownBoard->CurPage)) ClearPageBackground();
    }
  }
  if (!ShownBoard) return;
  ShownBoard->SetChangeFlags(ShownBoard->ChangeFlags | kChangedAll);
  if (kind == 0) {
    TransparentBoard = false;
  } else if (kind == 1) {
    if (PowerPointMode != 0) ShowSlideShowWindow(false);
    if (TmExeDM) TmExeDM->ZoomToWholeBoard();
    TransparentBoard = true;
    WindowMode = 2;
  } else if (kind == 2) {
    if (!PresentationFile.empty()) {
      OpenPowerPoint(PresentationFile);
      // The pending file is cleared once opened, so it is opened only once.
      PresentationFile.clear();
    }
    if (!ShownBoard) return;
    if (PowerPointMode != 0) {
      TransparentBoard = true;
      WindowMode = 2;
      ShowSlideShowWindow(true);
      if (TmExeDM) TmExeDM->ZoomToWholeBoard();
    }
  }
  ShownBoard->SetPageBackground(kind, nullptr);
  if (TmExeDM) TmExeDM->PlaceToolButtons();
  if (View) {
    // The same stay-on-top choice as SetWindowMode: a framed window outside mode 4 is raised, any
    // other stays on top.
    if (!View->Borderless() && WindowMode != 4) {
      View->SetStayOnTop(false);
      View->Raise();
    } else {
      View->SetStayOnTop(true);
      KeepOnTop();
    }
  }
  SetPending();
}
