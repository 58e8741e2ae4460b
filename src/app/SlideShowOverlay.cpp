// A presentation running full screen under the transparent board: opened
// as our own slide show or by the desktop's program, its window found among
// the desktop's, paged with the board and closed when the board is done.

#include "app/SlideShowOverlay.h"

#include "app/MainForRun.h"
#include "app/PageBackdrop.h"
#include "app/SeeThroughWindow.h"
#include "app/WindowModes.h"

#include <chrono>
#include <thread>

#include "app/MainWindowView.h"
#include "app/OpenFileKinds.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "media/capture/CaptureWindows.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "ui/seethrough/SlideShowDesktop.h"

namespace {

constexpr int kDesktopBackdrop = 1;
constexpr int kPresentationBackdrop = 2;
// The show's modes.
constexpr int kDesktopProgram = 1;
constexpr int kOwnSlideShow = 2;
// A parked slide show's left edge: open, but off every monitor.
constexpr int kParkedLeft = -15000;
// A show's window may take this long to appear before it is looked for again.
constexpr auto kWindowWait = std::chrono::milliseconds(100);

TDesktopRect ToDesktopRect(const TRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// The window is still one of the desktop's shown windows.
bool WindowShown(std::uint64_t id) {
  for (const TCaptureWindow& window : CaptureWindows().Windows())
    if (window.id == id) return true;
  return false;
}

}  // namespace

bool TSlideShowOverlay::OpensAsPresentation(const std::string& path) const {
  return !(NetF && NetF->IsClient()) && IsPowerPointFile(path);
}

void TSlideShowOverlay::OpenPowerPoint(const std::string& path) {
  if (ShowMode != 0) EndPowerPoint();
  ShowMode = 0;
  ShowWindow = 0;
  SlideShowLeft = -1;
  if (path == "*" || !OpensAsPresentation(path)) return;
  TSlideShowDesktop& desktop = SlideShowDesktop();
  if (desktop.StartSlideShow(path))
    ShowMode = kOwnSlideShow;
  else if (desktop.OpenWithDesktop(path))
    ShowMode = kDesktopProgram;
  else
    ShowErrorMessage(path +
                     " ﾌｧｲﾙの読み込みに失敗しました。\n"
                     "ﾌｧｲﾙをﾀﾞﾌﾞﾙｸﾘｯｸして単体で開けるかどうかを確認下さい。");
  if (Main.View()) Main.View()->Raise();
}

void TSlideShowOverlay::OpenPendingPresentation() {
  if (Pending.empty()) return;
  OpenPowerPoint(Pending);
  Pending.clear();
}

void TSlideShowOverlay::EndPowerPoint() {
  if (ShowMode == 0) return;
  TSlideShowDesktop& desktop = SlideShowDesktop();
  if (ShowMode == kDesktopProgram) {
    if (ShowWindow == 0) ShowWindow = FindPowerPointWindow(false);
    if (ShowWindow != 0 && WindowShown(ShowWindow)) desktop.Close(ShowWindow);
  } else {
    if (ShowWindow != 0 && WindowShown(ShowWindow)) {
      // The show is paged once more before it closes, as it is when the
      // board turns a page.
      desktop.Activate(ShowWindow);
      desktop.PressPageDown();
      desktop.Close(ShowWindow);
    }
    desktop.EndSlideShow();
  }
  ShowMode = 0;
  ShowWindow = 0;
}

void TSlideShowOverlay::ShowSlideShowWindow(bool show) {
  if (ShowMode != kOwnSlideShow) return;
  TSlideShowDesktop& desktop = SlideShowDesktop();
  if (ShowWindow == 0) ShowWindow = FindPowerPointWindow(true);
  if (ShowWindow == 0 || !WindowShown(ShowWindow)) return;
  if (SlideShowLeft == -1) {
    const int left = desktop.WindowLeft(ShowWindow);
    SlideShowLeft = left == kParkedLeft ? 0 : left;
  }
  desktop.MoveWindowLeft(ShowWindow, show ? SlideShowLeft : kParkedLeft);
}

std::uint64_t TSlideShowOverlay::FindPowerPointWindow(bool requireTitle) {
  TRect monitor, work;
  Main.WindowModes().GetMonitorRect(-1, &monitor, &work);
  const std::int64_t workArea = std::int64_t{work.Width()} * work.Height();
  const bool desktopShow = ShowMode == kDesktopProgram;
  std::uint64_t found =
      PickSlideShowWindow(CaptureWindows().Windows(), ToDesktopRect(monitor), workArea, requireTitle, desktopShow);
  if (found == 0) {
    // A program just started may not show its window yet.
    ProcessMessagesGuarded();
    std::this_thread::sleep_for(kWindowWait);
    ProcessMessagesGuarded();
    found = PickSlideShowWindow(CaptureWindows().Windows(), ToDesktopRect(monitor), workArea, requireTitle, desktopShow);
  }
  return found;
}

void TSlideShowOverlay::AdvanceBackdrop() {
  TObj* shown = Main.ShownBoard();
  if (!shown || !Main.Engine()) return;
  const int kind = shown->GetPageBackground(shown->CurPage);
  if (kind == 0 || Main.Backdrop().PageHasBackdropPictures(-1, false)) return;
  TMainWindowView* view = Main.View();
  TSlideShowDesktop& desktop = SlideShowDesktop();
  // The window under the board is paged as if the user pressed Page Down
  // there; the board takes the keys back afterwards.
  const auto handOver = [&](std::uint64_t window) {
    desktop.Activate(window);
    ProcessMessagesGuarded();
    desktop.PressPageDown();
    ProcessMessagesGuarded();
    if (view) view->Raise();
  };
  if (kind == kPresentationBackdrop && Main.SeeThrough().On()) {
    if (ShowMode == kDesktopProgram) {
      ShowWindow = FindPowerPointWindow(false);
      if (ShowWindow != 0 && WindowShown(ShowWindow))
        handOver(ShowWindow);
      else if (view)
        view->Raise();
    } else if (ShowMode == kOwnSlideShow) {
      if (ShowWindow == 0) ShowWindow = FindPowerPointWindow(true);
      if (ShowWindow != 0 && WindowShown(ShowWindow)) {
        desktop.Activate(ShowWindow);
        desktop.WheelDown(ShowWindow);
      }
      if (view) view->Raise();
    }
    Main.Engine()->ZoomToWholeBoard();
  } else if (kind == kDesktopBackdrop && Main.SeeThrough().On()) {
    if (const std::uint64_t window = FindPowerPointWindow(false)) handOver(window);
  }
}

bool TSlideShowOverlay::CurrentPageShowsBackdrop() const {
  TObj* shown = Main.ShownBoard();
  if (!Main.SeeThrough().On() || !shown) return false;
  const int kind = shown->GetPageBackground(shown->CurPage);
  return kind == kDesktopBackdrop || (kind == kPresentationBackdrop && ShowMode != 0);
}
