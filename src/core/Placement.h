#pragma once

#include <vector>

#include "platform/Desktop.h"

// Where a dialog or message box opens: centred on the mouse cursor (moved by
// dx, dy), or, when other programs' stay-on-top windows cover that place, at
// the nearest free 16-pixel cell of the work area; always 8 pixels inside it.
// Windows as large as half the work area (full-screen ones) are ignored.
TDesktopPoint FreeAreaPosition(const TDesktopRect& work, TDesktopPoint cursor, int width, int height,
                               const std::vector<TDesktopRect>& topmost, int dx = 0, int dy = 0);

// A window's frame moved, and cut where it is larger, so that it lies inside
// the work area; a frame that cannot be cut below its minimum size keeps its
// top-left corner (its title bar) inside.
TDesktopRect FrameInsideWorkArea(const TDesktopRect& frame, int minWidth, int minHeight, const TDesktopRect& work);

// A proposed move or resize of one of our stay-on-top dialogs.
struct TWindowPosChange {
  int width = 0;
  int height = 0;
  bool noZOrder = false;  // the proposal keeps the z-order
};

// What the rule needs to know about the dialog and the active window.
struct TWindowPosContext {
  int minWidth = 0;
  int minHeight = 0;
  int workWidth = 0;
  int workHeight = 0;
  bool formStayOnTop = false;
  bool applicationActive = false;
  bool hasActiveWindow = false;
  bool activeIsForm = false;  // the active window is the dialog itself
  bool hasFocusWindow = false;
  bool activeEnabled = false;
  bool activeInProcess = false;
  bool activeIsHintWindow = false;
  // The active window is another of our named stay-on-top forms with the same
  // owner window as the dialog.
  bool activeIsSiblingStayOnTop = false;
};

// Keeps the dialog within its minimum size and the work area, and keeps its
// place in the z-order while our hint window or a sibling stay-on-top form is
// active, so that stay-on-top dialogs do not cover each other in turn.
void ConstrainWindowPosChanging(TWindowPosChange& change, const TWindowPosContext& context);
