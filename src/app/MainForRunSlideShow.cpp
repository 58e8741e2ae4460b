// A presentation running full screen under the transparent board: opened
// as our own slide show or by the desktop's program, its window found among
// the desktop's, paged with the board and closed when the board is done.

#include "app/MainForRun.h"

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

bool TMainForRunF::OpensAsPresentation(const std::string& path) const {
  return !(NetF && NetF->IsClient()) && IsPowerPointFile(path);
}

void TMainForRunF::OpenPowerPoint(const std::string& path) {
  if (PowerPointMode != 0) EndPowerPoint();
  PowerPointMode = 0;
  PowerPointWindow = 0;
  SlideShowLeft = -1;
  if (path == "*" || !OpensAsPresentation(path)) return;
  TSlideShowDesktop& desktop = SlideShowDesktop();
  if (desktop.StartSlideShow(path))
    PowerPointMode = kOwnSlideShow;
  else if (desktop.OpenWithDesktop(path))
    PowerPointMode = kDesktopProgram;
  else
    ShowErrorMessage(path +
                     " ﾌｧｲﾙの読み込みに失敗しました。\n"
                     "ﾌｧｲﾙをﾀﾞﾌﾞﾙｸﾘｯｸして単体で開けるかどうかを確認下さい。");
  if (View) View->Raise();
}

void TMainForRunF::EndPowerPoint() {
  if (PowerPointMode == 0) return;
  TSlideShowDesktop& desktop = SlideShowDesktop();
  if (PowerPointMode == kDesktopProgram) {
    if (PowerPointWindow == 0) PowerPointWindow = FindPowerPointWindow(false);
    if (PowerPointWindow != 0 && WindowShown(PowerPointWindow)) desktop.Close(PowerPointWindow);
  } else {
    if (PowerPointWindow != 0 && WindowShown(PowerPointWindow)) {
      // The show is paged once more before it closes, as it is when the
      // board turns a page.
      desktop.Activate(PowerPointWindow);
      desktop.PressPageDown();
      desktop.Close(PowerPointWindow);
    }
    desktop.EndSlideShow();
  }
  PowerPointMode = 0;
  PowerPointWindow = 0;
}

void TMainForRunF::ShowSlideShowWindow(bool show) {
  if (PowerPointMode != kOwnSlideShow) return;
  TSlideShowDesktop& desktop = SlideShowDesktop();
  if (PowerPointWindow == 0) PowerPointWindow = FindPowerPointWindow(true);
  if (PowerPointWindow == 0 || !WindowShown(PowerPointWindow)) return;
  if (SlideShowLeft == -1) {
    const int left = desktop.WindowLeft(PowerPointWindow);
    SlideShowLeft = left == kParkedLeft ? 0 : left;
  }
  desktop.MoveWindowLeft(PowerPointWindow, show ? SlideShowLeft : kParkedLeft);
}

std::uint64_t TMainForRunF::FindPowerPointWindow(bool requireTitle) {
  TRect monitor, work;
  GetMonitorRect(-1, &monitor, &work);
  const std::int64_t workArea = std::int64_t{work.Width()} * work.Height();
  const bool desktopShow = PowerPointMode == kDesktopProgram;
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

void TMainForRunF::AdvanceBackdrop() {
  if (!ShownBoard || !TmExeDM) return;
  const int kind = ShownBoard->GetPageBackground(ShownBoard->CurPage);
  if (kind == 0 || PageHasBackdropPictures(-1, false)) return;
  TSlideShowDesktop& desktop = SlideShowDesktop();
  // The window under the board is paged as if the user pressed Page Down
  // there; the board takes the keys back afterwards.
  const auto handOver = [&](std::uint64_t window) {
    desktop.Activate(window);
    ProcessMessagesGuarded();
    desktop.PressPageDown();
    ProcessMessagesGuarded();
    if (View) View->Raise();
  };
  if (kind == kPresentationBackdrop && SeeThrough.On()) {
    if (PowerPointMode == kDesktopProgram) {
      PowerPointWindow = FindPowerPointWindow(false);
      if (PowerPointWindow != 0 && WindowShown(PowerPointWindow))
        handOver(PowerPointWindow);
      else if (View)
        View->Raise();
    } else if (PowerPointMode == kOwnSlideShow) {
      if (PowerPointWindow == 0) PowerPointWindow = FindPowerPointWindow(true);
      if (PowerPointWindow != 0 && WindowShown(PowerPointWindow)) {
        desktop.Activate(PowerPointWindow);
        desktop.WheelDown(PowerPointWindow);
      }
      if (View) View->Raise();
    }
    TmExeDM->ZoomToWholeBoard();
  } else if (kind == kDesktopBackdrop && SeeThrough.On()) {
    if (const std::uint64_t window = FindPowerPointWindow(false)) handOver(window);
  }
}

bool TMainForRunF::CurrentPageShowsBackdrop() {
  if (!SeeThrough.On() || !ShownBoard) return false;
  const int kind = ShownBoard->GetPageBackground(ShownBoard->CurPage);
  return kind == kDesktopBackdrop || (kind == kPresentationBackdrop && PowerPointMode != 0);
}
