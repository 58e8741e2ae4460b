#pragma once

#include "board/PointD.h"
#include "board/PointerMode.h"
#include "core/Rect.h"

// The press a gesture belongs to, as the pointer routing keeps it: where and
// when it came, the buttons held, how far the pointer went, and what the
// press started.
class TPressRecord {
 public:
  virtual ~TPressRecord() = default;
  // Window pixels and millisecond of day of the press.
  virtual TPointD PressPoint() const = 0;
  virtual int PressTime() const = 0;
  // The buttons held now (1 primary, 2 secondary, 4 middle), 0 once let go.
  virtual int Buttons() const = 0;
  // The pointer went 32 pixels from the press, or 64.
  virtual bool Moved() const = 0;
  virtual bool MovedFar() const = 0;
  // A gesture with a nearer threshold counts the press as moved.
  virtual void MarkMoved() = 0;
  // Window pixels the pointer has touched since the press.
  virtual TRect Bounds() const = 0;
  virtual TPointerMode Mode() const = 0;
  virtual void SetMode(TPointerMode mode) = 0;
};
