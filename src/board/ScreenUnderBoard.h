#pragma once

#include <memory>

#include "core/Img.h"
#include "core/Rect.h"

// What the screen shows under the transparent board, for the cuts that take
// the desktop into a part. The main window provides it while it shows a
// see-through board.
class TScreenUnderBoard {
 public:
  virtual ~TScreenUnderBoard() = default;
  // An image of area.Width() x area.Height() centred on 0 holding the screen
  // under the board's area (board-image pixels from the client's corner),
  // the board's own pixels taken out; none when no capture is possible.
  virtual std::unique_ptr<TImg> GrabUnderBoard(const TRect& area) = 0;
};

// None while no window provides it.
TScreenUnderBoard* ScreenUnderBoardHost();
void SetScreenUnderBoardHost(TScreenUnderBoard* host);
