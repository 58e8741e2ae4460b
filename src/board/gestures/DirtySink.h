#pragma once

#include "core/Rect.h"

// Where a gesture says what it changed: what the snapshot must copy, what
// the window must paint again, and what the change hub must hear of.
class TDirtySink {
 public:
  virtual ~TDirtySink() = default;
  // Plane pixels the gesture may have written: the page's drawing counts as
  // changed, and the next snapshot copies them.
  virtual void PlaneWritten(const TRect& plane) = 0;
  // Window pixels to paint again.
  virtual void Repaint(const TRect& window) = 0;
  // Window pixels where the page's drawing changed, joined with the
  // stroke's other changes before the change hub hears of them.
  virtual void DrawingChanged(const TRect& window) = 0;
};
