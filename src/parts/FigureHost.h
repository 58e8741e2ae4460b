#pragma once

#include <cstdint>

#include "core/Rect.h"

class TObj;
class TConnector;

// What a figure built from a drag on the board asks of the board engine,
// the main window and the run engine (to find the parts under its ends).
// The board engine implements it and the program registers it at start-up;
// until then (and in this layer's tests) the figure meets a board of no size,
// not zoomed, with no part anywhere.
class TFigureBoardHost {
 public:
  virtual ~TFigureBoardHost() = default;

  // The engine's board size in board pixels.
  virtual std::int32_t BoardWidth() const = 0;
  virtual std::int32_t BoardHeight() const = 0;
  // The view rectangle (board pixels shown) and the view image's rectangle;
  // the board is zoomed when they differ.
  virtual TRect ZoomRect() const = 0;
  virtual TRect ViewImageRect() const = 0;
  // The topmost part under a point of the view image (window pixels; the
  // board's origin is added by the host).
  virtual TObj* PartAt(double x, double y) = 0;
  // The run engine's current joining connector, which the hit test takes
  // into account while it is set; none clears it.
  virtual void SetJoiningConnector(TConnector* connector) = 0;
};

TFigureBoardHost& FigureBoardHost();
// Registers host (none goes back to no board).
void SetFigureBoardHost(TFigureBoardHost* host);
