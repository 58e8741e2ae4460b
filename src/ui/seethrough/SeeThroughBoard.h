#pragma once

// The pixels of the transparent board: the premultiplied picture the window
// shows over the desktop, which of its pixels catch the pointer, and the copy
// of the desktop behind it rebuilt from screen captures of the window's area.
// The main window owns one and gives it the board's painted areas and the
// strips it grabbed; the window on the desktop shows LayeredBitmap.

#include <cstdint>
#include <memory>

#include "core/Img.h"
#include "core/Rect.h"
#include "ui/seethrough/PremultiplyRow.h"

class TSeeThroughBoard {
 public:
  // The board's pixels on a see-through page are at most this opaque, so
  // that the desktop always shows a little through them.
  static constexpr int kSeeThroughAlpha = 240;

  // Bits per pixel of the screen: below 32 the desktop's pixels are less
  // exact, and the thresholds rise.
  void SetScreenDepth(int depth);
  bool On() const { return LayeredBitmap != nullptr; }
  // A transparent picture of width x height, every pixel 0; the desktop
  // copy starts with a whole capture.
  void SwitchOn(int width, int height);
  void SwitchOff() { LayeredBitmap.reset(); }

  // Empty pixels inside usable catch the pointer (CatchPixel) or let it
  // through (0). True when a pixel changed.
  bool SetCatchEmptyArea(bool on, const TRect& usable);
  // The painted board area (the image's pixels, client coordinates) into
  // the picture, premultiplied; maxAlpha 255, or kSeeThroughAlpha on a
  // see-through page without a frozen picture. Says whether any pixel
  // changed, and whether the pixels that let the pointer through did.
  TPictureChange PaintBoardImage(const TImg& image, const TRect& rect, const TRect& usable, int maxAlpha);
  // A screen capture of the window's area (its rows from row0, columns from
  // x0) becomes what lies behind the board: the board's own pixels are taken
  // out of it. keepBoardAlpha: pixels the board covered keep its alpha, and
  // those it left empty get alpha 0.
  void BlendLayeredBitmap(TImg& capture, int x0, int row0, bool keepBoardAlpha) const;
  // The rows of band 0-7 of a window height tall (band -1: all of them).
  static void BandRows(int band, int height, int& top, int& rows);
  // Makes DesktopImage width x height (white) when it has another size.
  void SizeDesktop(int width, int height);
  // A blended strip from row row0 into DesktopImage: with moveAway (nothing
  // of ours was in the capture) every differing pixel, else only pixels the
  // board left see-through that differ clearly. True when any changed.
  bool MergeIntoDesktop(const TImg& strip, int row0, bool moveAway);
  // Every pixel inside rect (none: the whole picture) brighter than
  // CatchPixel is lowered to it, so that a capture sees the desktop; with
  // a screen below 32 bits this is always needed. True when any changed.
  bool LowerForCapture(const TRect* rect);
  // What the run loop's tick does for the desktop copy.
  enum class TRefresh { None, Whole, Band };
  // At most one band a tick: nothing until interval / 8 milliseconds have
  // passed since the last; nothing while a pointer button is down or a file
  // dialog is open; a page with a frozen picture holds the refresh. band
  // receives the band to capture (-1 the whole window).
  TRefresh NextRefresh(int now, int interval, bool busy, bool frozenOnPage, int& band);

  int ScreenDepth = 32;
  int AlphaThreshold = 1;
  int AlphaFloor = 2;
  // The darkest pixel that still catches the pointer, and the least value a
  // pixel of the tool-button faces may have.
  std::uint32_t CatchPixel = 0x01000000;
  std::uint32_t FloorPixel = 0x02000000;
  bool CatchEmptyArea = true;
  // Which pixels are 0 changed since the window's input shape was last made
  // from the picture (a new picture counts as changed).
  bool PointerShapeStale = true;
  // The premultiplied picture the window shows, at client pixels from 0;
  // only while on.
  std::unique_ptr<TImg> LayeredBitmap;
  // The desktop behind the board; made by SizeDesktop.
  std::unique_ptr<TImg> DesktopImage;
  // -1: capture the whole window next; -2: held by a frozen picture; 0-7
  // the next band.
  int DesktopBand = -1;
  int DesktopRefreshTime = 0;
};
