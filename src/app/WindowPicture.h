#pragma once

#include <memory>

#include "app/MainFeature.h"
#include "core/Rect.h"

class TImg;

// The window's picture: areas the engine painted (the rendered board with
// the drawing, the tool buttons and the other overlays) are copied into it,
// and the window shows only those areas anew; and the cursor the engine
// chose.
class TWindowPicture : private TMainFeature {
 public:
  explicit TWindowPicture(TMainForRunF& main);
  ~TWindowPicture();

  // Puts a painted area of the board (the image's bounds, client pixels)
  // into the window's picture and has the window show it there.
  void PaintBoardImage(const TImg& image, const TRect& rect);
  // The window's picture for the engine to paint area into directly: when
  // area is the whole client area and the window shows the board as
  // painted (not premultiplied over the desktop); none otherwise.
  TImg* BoardPictureFor(const TRect& area);
  // What the window shows, client pixels; made at the client size by the
  // first presentation after a resize.
  TImg* ScreenImage() const { return Screen.get(); }
  // After the handler of an input event: what it changed (a pen's segment,
  // a hover, a dragged part) is shown at once by the repaint pass the next
  // tick would run, rather than up to a tick later; the tick then finds
  // nothing left. Queued commands keep their turn at the tick, and nothing
  // happens while the pass could not run there either.
  void PresentInput();
  // Idle moments bring in the memory a stroke on the shown page writes, so
  // that the pen's first crossing of it does not wait for page faults:
  // whether some is left to bring in now (the board shown, a pointer of the
  // user's arrived, no button or pen down), and bringing in a slice of it;
  // true while some remains. A board nobody came to leaves it unused.
  bool DrawingMemoryToWarm() const;
  bool WarmDrawingMemory();
  // Shows the cursor the engine chose (its WindowCursor) over the window.
  void ShowEngineCursor();

 private:
  std::unique_ptr<TImg> Screen;
  // The cursor id last given to the window; -1 before the first.
  int ShownCursor = -1;
};
