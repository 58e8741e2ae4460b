#pragma once

class TImg;

// The live picture behind the shown page of the serving board: the board
// camera's picture, or the desktop seen through a transparent board. The
// main window implements it and registers it at start-up.
class TLiveBackdrop {
 public:
  virtual ~TLiveBackdrop() = default;
  // The picture, or null when the shown page has none; desktop is set when it
  // is the desktop, which joined boards stretch to their board.
  virtual const TImg* Picture(bool& desktop) = 0;
};

void SetLiveBackdrop(TLiveBackdrop* backdrop);
TLiveBackdrop* LiveBackdrop();
