// Window modes of the main window, the choice of monitor and the window's
// placement.

#include "app/WindowModes.h"

#include <cstdint>

#include "app/CommandDispatcher.h"
#include "app/FamilyMessages.h"
#include "app/MainForRun.h"
#include "app/SeeThroughWindow.h"
#include "app/SlideShowOverlay.h"
#include "app/WindowDialogs.h"
#include "app/MainWindowView.h"
#include "app/PageBackdrop.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "platform/Desktop.h"

namespace {

// Multiplies in 64 bits, so an intersection as large as a monitor cannot overflow. An empty
// rectangle counts as 0, so a monitor the window misses never wins the comparison.
std::int64_t Area(const TRect& r) {
  if (r.IsEmpty()) return 0;
  return static_cast<std::int64_t>(r.Width()) * r.Height();
}

// Both conversions copy the four edges unchanged, one field to another.
TRect ToRect(const TConfigRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }
TConfigRect ToConfigRect(const TRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// A parked window stands at this left edge while the slide show is in front.
constexpr std::int32_t kParkedLeft = -15000;

// The window around a client area of w x h and its frame, centred in the
// work area. Until the window fits, the client shrinks to three quarters
// where that fits, else to half, at most 20 times.
TRect FitCentred(std::int32_t w, std::int32_t h, int frameW, int frameH, const TRect& work) {
  // Client 2000x1500 with frame 16x39 in a 1920x1040 work area: it does not fit, and three
  // quarters (1516 wide, 1164 high) does not fit either, so it halves to 1000x750. The next round
  // fits. Width 1016 and height 789 are centred at left +452, top +125.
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
  // Integer halves centre the rectangle. If it is still wider than the work area after 20 rounds,
  // left falls before work.left.
  const int left = work.left + (work.Width() - width) / 2;
  const int top = work.top + (work.Height() - height) / 2;
  return {left, top, left + width, top + height};
}

}  // namespace

// The command's number argument is taken as the mode.
TWindowModes::TWindowModes(TMainForRunF& main) : TMainFeature(main) {
  Main.Dispatcher().Register(TCommandCode::SetWindowMode, [this](TEventData& item) { SetWindowMode(item.Argument.Number); });
}

// OutputMonitor counts from 1. With three monitors, 2 picks index 1, while 0 or 4 falls through to
// the overlap search. Strict > keeps the earlier monitor on a tie, and no overlap at all leaves 0.
int TWindowModes::GetBoardMonitor() {
  if (!Main.View()) return 0;
  const std::vector<TMonitor> monitors = Main.View()->Monitors();
  const int count = static_cast<int>(monitors.size());
  const int configured = Main.Engine() ? Main.Engine()->OutputMonitor : 0;
  if (configured > 0 && configured <= count) return configured - 1;
  TRect reference = Main.View()->Bounds();
  // A window parked for the slide show overlaps nothing useful, so a 200x200 square round the
  // cursor stands in for it.
  if (reference.left == kParkedLeft) {
    const TDesktopPoint cursor = CurrentDesktop().CursorPos();
    reference = {cursor.x - 100, cursor.y - 100, cursor.x + 100, cursor.y + 100};
  }
  int best = 0;
  std::int64_t bestArea = 0;
  for (int i = 0; i < count; ++i) {
    const std::int64_t area = Area(IntersectRects(reference, monitors[static_cast<std::size_t>(i)].Bounds));
    if (area > bestArea) {
      best = i;
      bestArea = area;
    }
  }
  return best;
}

// When n is not below the count, the rectangles are left untouched; callers compare n with the
// returned count. With no view the count is 0.
int TWindowModes::GetMonitorRect(int n, TRect* monitorRect, TRect* workArea) {
  if (!Main.View()) return 0;
  if (n < 0) n = GetBoardMonitor();
  const std::vector<TMonitor> monitors = Main.View()->Monitors();
  const int count = static_cast<int>(monitors.size());
  if (n < count) {
    if (monitorRect) *monitorRect = monitors[static_cast<std::size_t>(n)].Bounds;
    if (workArea) *workArea = monitors[static_cast<std::size_t>(n)].WorkArea;
  }
  return count;
}

// Also stores the chosen monitor in Monitor. The frame size is the outer bounds less the client
// size.
TRect TWindowModes::GetStartWindowRect() {
  Monitor = GetBoardMonitor();
  TRect work;
  GetMonitorRect(Monitor, nullptr, &work);
  const TRect bounds = Main.View() ? Main.View()->Bounds() : TRect{};
  const int frameW = Main.View() ? bounds.Width() - Main.View()->ClientWidth() : 0;
  const int frameH = Main.View() ? bounds.Height() - Main.View()->ClientHeight() : 0;

  TRect r = Main.Engine() ? ToRect(Main.Engine()->WindowRect) : TRect{};
  // A configured rectangle is dropped when the band of frame height along its top meets no part of
  // the work area.
  if (!r.IsEmpty() && IntersectRects({r.left, r.top, r.right, r.top + frameH}, work).IsEmpty()) r = {};
  if (r.IsEmpty()) {
    std::int32_t w = Main.BoardRoot() ? Main.BoardRoot()->Width : 640;
    std::int32_t h = Main.BoardRoot() ? Main.BoardRoot()->Height : 480;
    // Sizes are clamped to 1 so the editor's scaling below never divides by zero.
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    // The editor enlarges the board, keeping its aspect, until it is at least 640 wide and 480
    // high: 320x200 becomes 640x400, then 768x480.
    if (Main.EditorMode()) {
      if (w < 640) {
        h = static_cast<std::int32_t>(640.0 / w * h);
        w = 640;
      }
      if (h < 480 && h > 0) {
        w = static_cast<std::int32_t>(480.0 / h * w);
        h = 480;
      }
    }
    r = FitCentred(w, h, frameW, frameH, work);
  }
  // The rectangle is written back as the configured one, so the next call starts from it.
  if (TTmExeDM* engine = Main.Engine()) engine->Window().SetWindowRect(ToConfigRect(r));
  return r;
}

// Monitor 1920x1080, work area 1920x1040, frame 16x39: a 1920x1080 board fits the monitor but 1119
// exceeds 1040, giving true. A 1280x720 board gives false.
bool TWindowModes::BoardFillsItsMonitor() {
  TMainWindowView* view = Main.View();
  TObj* board = Main.BoardRoot();
  if (!view || !board) return false;
  TRect monitor;
  TRect work;
  GetMonitorRect(-1, &monitor, &work);
  const TRect bounds = view->Bounds();
  const int frameW = bounds.Width() - view->ClientWidth();
  const int frameH = bounds.Height() - view->ClientHeight();
  const int w = board->Width, h = board->Height;
  return w <= monitor.Width() && h <= monitor.Height() &&
         (w + frameW > work.Width() || h + frameH > work.Height());
}

TRect TWindowModes::GetUsableClientRect() {
  if (!Main.View()) return {};
  // In the board's pixels: the board's area of the window, less what the
  // panels of a full screen cover.
  const TRect area = Main.FitBoardArea(Main.View()->ClientWidth(), Main.View()->ClientHeight());
  const TRect board{0, 0, area.Width(), area.Height()};
  if (!Main.View()->Borderless()) return board;
  TRect monitor;
  TRect work;
  GetMonitorRect(-1, &monitor, &work);
  // The work area is shifted into the board's coordinates by the monitor's corner plus the board's
  // offset in the client. With a 1920x1080 board at the monitor's corner and a 40-pixel panel at
  // the bottom, this gives {0, 0, 1920, 1040}.
  const int dx = monitor.left + area.left, dy = monitor.top + area.top;
  return IntersectRects({work.left - dx, work.top - dy, work.right - dx, work.bottom - dy}, board);
}

void TWindowModes::SetWindowMode(int mode) {
  // Any other mode is ignored, and Mode stays as it was.
  if (!Main.View() || (mode != 0 && mode != 2 && mode != 4 && mode != 7)) return;
  TObj* shown = Main.ShownBoard();
  // The current page's backdrop kind decides the see-through and stay-on-top steps below.
  const int kind = shown ? shown->GetPageBackground(shown->CurPage) : 0;
  Main.Backdrop().NoteBackdropKind(kind);
  TRect monitor;
  TRect work;
  GetMonitorRect(-1, &monitor, &work);

  if (mode == 2) {
    Main.View()->SetBorderless(true);
    Main.Family().MinimizeFamilyWindows();
    Main.View()->SetBounds(monitor);
    // The transparent board itself (the see-through window) is switched by
    // the flag; zooming back to the whole board belongs to the zoom view.
    if (Mode != 2 && kind == 1) Main.SeeThrough().SetTransparentBoard(true);
    if (Mode != 2 && kind == 2 && Main.SlideShow().Running()) {
      Main.SeeThrough().SetTransparentBoard(true);
      Main.SlideShow().ShowSlideShowWindow(true);
    }
  } else {
    if (Main.View()->Borderless() && Main.SlideShow().Running()) Main.SlideShow().ShowSlideShowWindow(false);
    // The configured rectangle is read before the view changes and written back afterwards, so
    // GetStartWindowRect starts from it.
    const TConfigRect kept = Main.Engine() ? Main.Engine()->WindowRect : TConfigRect{};
    Main.SeeThrough().SetTransparentBoard(false);
    Main.View()->SetBorderless(false);
    if (TTmExeDM* engine = Main.Engine()) engine->Window().SetWindowRect(kept);
    Main.View()->ShowNormal();
    bool fittedDefault = mode == 7;
    if (!fittedDefault) {
      const TRect normal = GetStartWindowRect();
      // A normal rectangle that misses the work area entirely falls back to the fitted default.
      if (IntersectRects(normal, work).IsEmpty()) {
        fittedDefault = true;
      } else if (Main.View()->Bounds() != normal) {
        Main.View()->SetBounds(normal);
      }
    }
    if (fittedDefault) {
      const TRect previous = Main.Engine() ? ToRect(Main.Engine()->WindowRect) : Main.View()->Bounds();
      // Clearing the configured rectangle makes GetStartWindowRect compute the fitted, centred
      // one. A window not yet there moves to it and remembers where it was; a window already there
      // returns to the remembered rectangle, so repeated mode 7 toggles.
      if (TTmExeDM* engine = Main.Engine()) engine->Window().SetWindowRect({});
      const TRect fitted = GetStartWindowRect();
      if (Main.View()->Bounds() != fitted) {
        Main.View()->SetBounds(fitted);
        SavedWindowRect = previous;
      } else if (!SavedWindowRect.IsEmpty()) {
        Main.View()->SetBounds(SavedWindowRect);
      }
      mode = 0;
    }
  }

  Mode = mode;
  if (TTmExeDM* engine = Main.Engine()) engine->Window().SetWindowMode(mode);
  // It stays in front when borderless over a kind 1 backdrop, or in mode 4; otherwise it is only
  // raised.
  if ((Main.View()->Borderless() && kind == 1) || mode == 4) {
    Main.View()->SetStayOnTop(true);
    KeepOnTop();
  } else {
    Main.View()->SetStayOnTop(false);
    Main.View()->Raise();
  }
  // The whole shown board is marked changed and work is set pending, so it is painted again for
  // the new window.
  if (shown) shown->SetChangeFlags(kChangedAll);
  Main.SetPending();
}

void TWindowModes::FitWindowToBoard() {
  if (!Main.View()) return;
  TRect work;
  GetMonitorRect(-1, nullptr, &work);
  // A borderless window takes the work area, not the whole monitor.
  if (Main.View()->Borderless()) {
    Main.View()->SetBounds(work);
    return;
  }
  const TRect bounds = Main.View()->Bounds();
  const int frameW = bounds.Width() - Main.View()->ClientWidth();
  const int frameH = bounds.Height() - Main.View()->ClientHeight();
  // With no board, a 1x1 client is centred.
  const std::int32_t w = Main.BoardRoot() ? Main.BoardRoot()->Width : 1;
  const std::int32_t h = Main.BoardRoot() ? Main.BoardRoot()->Height : 1;
  Main.View()->SetBounds(FitCentred(w, h, frameW, frameH, work));
}

void TWindowModes::KeepOnTop() {
  // Does nothing while a file dialog is open or the main form is disabled; KeptInFront is not
  // changed here.
  if (!Main.View() || Main.Dialogs().FileDialogOpen() || CurrentDesktop().MainFormDisabled()) return;
  Main.View()->SetStayOnTop(true);
}

void TWindowModes::OnWindowPosChanged() {
  // Records the rectangle only for an editor run that is not play-only, and only for a normal
  // framed window. Bounds with left not below right are skipped.
  if (!Main.View() || !Main.Engine() || !Main.RunActive() || !Main.EditorMode() || Main.PlayOnly()) return;
  if (Main.View()->Minimized() || Main.View()->Maximized() || Main.View()->Borderless() ||
      Main.SeeThrough().TransparentBoard())
    return;
  const TRect bounds = Main.View()->Bounds();
  if (bounds.left < bounds.right) Main.Engine()->Window().SetWindowRect(ToConfigRect(bounds));
}

void TWindowModes::CloseOtherForms() {
  if (!Main.View() || !Main.View()->Borderless() || Main.View()->Minimized()) return;
  KeepOnTop();
  Main.View()->CloseOtherWindows();
}

bool TWindowModes::OnWindowMove() { return !IsProgressActive(); }

void TWindowModes::AppRestore() {
  if (!Main.View() || !Main.View()->Borderless()) return;
  // The monitor layout may have changed while the window was minimized.
  Monitor = GetBoardMonitor();
  TRect monitor;
  // The window is resized only when the monitor still exists.
  if (Monitor < GetMonitorRect(Monitor, &monitor, nullptr)) Main.View()->SetBounds(monitor);
}

void TWindowModes::NoteUsableArea() {
  const TRect usable = GetUsableClientRect();
  if (usable == Usable) return;
  // The tool buttons are placed again only when the usable area changed.
  if (TTmExeDM* engine = Main.Engine()) engine->PlaceToolButtons();
  Usable = usable;
}

void TWindowModes::FollowUsableArea() {
  // NoteUsableArea overwrites Usable, so the earlier value is kept to tell whether the board must
  // be resized.
  const TRect before = Usable;
  NoteUsableArea();
  if (Usable != before) Main.FormResize();
}
