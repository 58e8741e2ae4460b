#pragma once

#include <cstdint>

#include "core/Geometry.h"
#include "core/Rect.h"

// A point of the board's mapping, in whichever of its units a method names.
struct TViewPoint {
  double x = 0;
  double y = 0;
};

// How the window shows the board. Three kinds of coordinates meet here:
// client pixels (the board's area in the window, y downwards), board-image
// pixels (client pixels plus the origin: the board's centre at 0, y
// downwards) and board units (board-image pixels over the scale, y upwards).
// The main window owns the one in use and updates it; the engine and the
// run engine read it.
struct TBoardViewport {
  // The size of the board's area in the window: the largest rectangle of the
  // board's shape the client area holds, centred in it at BoardArea; the
  // rest shows the backdrop.
  std::int32_t ClientW = 1;
  std::int32_t ClientH = 1;
  TRect BoardArea{0, 0, 1, 1};
  // The editor's zoom: front-image pixels per pixel of the engine's view,
  // and the view's centre (front-image pixels).
  bool ZoomActive = false;
  double ZoomFactorX = 1;
  double ZoomFactorY = 1;
  TIntPoint ViewCentre;
  // Board-image pixels per board unit, and the board-image pixel of the
  // client area's top-left corner.
  double BoardScaleX = 1;
  double BoardScaleY = 1;
  std::int32_t BoardOriginX = 0;
  std::int32_t BoardOriginY = 0;

  // Scale and origin for a board of boardW x boardH units shown in the
  // client area, through the engine's view (front-image pixels) while
  // zoomed and an engine has one. A board of no size maps one unit to one
  // pixel rather than dividing by 0.
  void FitBoard(double boardW, double boardH, const TRect* engineView);

  // Neither scale is 0 or not finite.
  bool HasScale() const;
  // The scales the conversions divide by: 1 stands in for one that is 0 or
  // not finite, so that no conversion yields an infinite point.
  double DivisorX() const;
  double DivisorY() const;

  TRect ClientRect() const { return {0, 0, ClientW, ClientH}; }
  TViewPoint ClientToImage(double x, double y) const { return {x + BoardOriginX, y + BoardOriginY}; }
  // The board-image pixel under a client pixel, kept within 32 bits.
  TIntPoint ClientToImagePixel(std::int32_t x, std::int32_t y) const;
  TRect ClientToImage(const TRect& r) const;
  TViewPoint ImageToClient(double x, double y) const { return {x - BoardOriginX, y - BoardOriginY}; }
  TRect ImageToClient(const TRect& r) const;
  // Board units with y downwards: what a part's position is before its Y is
  // negated.
  TViewPoint ClientToBoardDown(double x, double y) const;
  TViewPoint ClientToBoard(double x, double y) const;
  TViewPoint BoardToClient(double x, double y) const;
};
