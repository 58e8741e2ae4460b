#pragma once

#include "app/MainFeature.h"
#include "core/Rect.h"
#include "ui/seethrough/SeeThroughBoard.h"

class TImg;

// The transparent board: the window shows the board over the desktop, its
// empty pixels catch the pointer or pass it to the desktop, and a copy of
// the desktop behind it is kept from screen captures, a band a tick.
class TSeeThroughWindow : private TMainFeature {
 public:
  using TMainFeature::TMainFeature;

  // Whether the board wants to be see-through (set by the window modes, the
  // page backdrops and the board's header); the window follows it at the
  // next tick (SyncTransparentBoard).
  bool TransparentBoard() const { return Wanted; }
  void SetTransparentBoard(bool on) { Wanted = on; }
  // The window shows the board over the desktop now.
  bool On() const { return Board.On(); }
  // The picture over the desktop, the pixels that catch the pointer
  // (CatchPixel) and the copy of the desktop behind the board.
  TSeeThroughBoard& Picture() { return Board; }
  const TSeeThroughBoard& Picture() const { return Board; }

  // The window follows TransparentBoard: switched on, it shows the board
  // over the desktop, or, where the desktop cannot show a see-through
  // window, says so and stays off. While on, the desktop copy is refreshed
  // a band a tick.
  void SyncTransparentBoard();
  void SwitchWindow(bool on);
  // Empty pixels catch the pointer (any tool but the arrow) or let it
  // through to the desktop.
  void SetCatchEmptyArea(bool on);
  // One turn of the desktop copy's refresh.
  void RefreshDesktopBackdrop();
  // Captures the desktop behind the window (band 0-7, or -1 the whole
  // window) into the copy; with moveAway the program's windows leave the
  // screen for the capture. True when the copy changed.
  bool CaptureDesktopBehind(int band, bool moveAway);
  // A painted area of the board into the picture over the desktop.
  void PaintSeeThrough(const TImg& image, const TRect& area);
  // Zoomed over the desktop, the board's empty areas show the desktop copy
  // zoomed as the board is (img covers the client pixels of area).
  void PaintZoomedDesktop(TImg& img, const TRect& area) const;
  // Whether a click on the window activates it: not while the transparent
  // board lets clicks through to the desktop. The click itself always goes on.
  bool OnMouseActivate() const { return !Wanted; }

 private:
  bool Wanted = false;
  TSeeThroughBoard Board;
};
