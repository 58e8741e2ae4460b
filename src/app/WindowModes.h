#pragma once

#include <cstdint>

#include "app/MainFeature.h"
#include "core/Rect.h"

// The window's modes (a window, borderless full screen, a window kept in
// front), the monitor the board shows on and the window's placement.
class TWindowModes : private TMainFeature {
 public:
  // Registers the window-mode command (33).
  explicit TWindowModes(TMainForRunF& main);

  // Applies mode 0 (window), 2 (full screen on the board's monitor), 4
  // (window kept in front) or 7 (the fitted default window, or back to the
  // rectangle before it when already there; stored as 0).
  void SetWindowMode(int mode);
  // The last mode applied: -1 before the first, 0 window, 2 borderless full
  // screen, 4 window kept in front.
  std::int32_t WindowMode() const { return Mode; }
  // The mode as the board now stands, without applying it.
  void NoteWindowMode(std::int32_t mode) { Mode = mode; }
  // The configured monitor when it exists, else the monitor that overlaps
  // the window most (0 when none does).
  int GetBoardMonitor();
  // The monitor last chosen for the board.
  std::int32_t BoardMonitor() const { return Monitor; }
  // n below 0: the board's monitor. Fills the rectangles of monitor n when it
  // exists (null pointers are skipped); answers the monitor count.
  int GetMonitorRect(int n, TRect* monitorRect, TRect* workArea);
  // The normal framed window rectangle for the board, also kept as the
  // configuration's window rectangle.
  TRect GetStartWindowRect();
  // The board fits its monitor but a framed window round it would not fit
  // the work area: the window shows maximized instead.
  bool BoardFillsItsMonitor();
  // The area the board may use: the client area of a framed window, or the
  // work area of the board's monitor relative to its corner.
  TRect GetUsableClientRect();
  // The usable area the window last followed; empty before the first.
  const TRect& UsableRect() const { return Usable; }
  // The periodic check: when the usable area changed (a panel came or
  // went), the tool buttons and the board follow it.
  void FollowUsableArea();
  // The board was just sized for the window as it is: the usable area is
  // taken as followed (the tool buttons placed for it when it changed), so
  // that the next check does not size and paint the whole board again.
  void NoteUsableArea();
  void FitWindowToBoard();
  // The board asks to stay in front of other windows; a file dialog or a
  // modal window keeps it where it is.
  void KeepOnTop();
  bool StayOnTop() const { return KeptInFront; }
  void SetStayOnTop(bool on) { KeptInFront = on; }
  // A borderless window: the board stays in front and the program's other
  // windows close.
  void CloseOtherForms();
  // The window moved or changed size.
  void OnWindowPosChanged();
  // The window moved: true while the move needs nothing more (no progress
  // window is active).
  bool OnWindowMove();
  // The application was restored from the taskbar: a borderless window
  // covers its board's monitor again.
  void AppRestore();

 private:
  std::int32_t Mode = -1;
  std::int32_t Monitor = 0;
  TRect Usable;
  // Where a second mode 7 returns to.
  TRect SavedWindowRect;
  bool KeptInFront = false;
};
