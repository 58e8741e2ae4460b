#pragma once

#include <memory>
#include <string>

// What a part dragged out of the window offers. A target asks only for what
// it takes, so each file is written when asked for, which may be after the
// drag has returned: the offer lives as long as the desktop holds the data.
class TPartDragOffer {
 public:
  virtual ~TPartDragOffer() = default;
  // The part as a JPEG board file, for any program; empty when it could not
  // be written.
  virtual std::string BoardFile() = 0;
  // The file path of the JPEG board before it is written.
  virtual std::string BoardFileName() = 0;
  // The text naming the exchange file, for another instance; empty when it
  // could not be written.
  virtual std::string ExchangeText() = 0;
};

// How a drag out ended.
enum class TPartDragEnd {
  Cancelled,  // Escape, or released where nothing took it
  OwnWindow,  // released over this program's main window
  Elsewhere,  // taken by another window
};

// The desktop's drag of a part out of the main window.
class TPartDragView {
 public:
  virtual ~TPartDragView() = default;
  // Runs the drag until the button is released, Escape pressed, or the board
  // takes the drag back (the main window's DragSource cleared by a move fed
  // to it during the drag).
  virtual TPartDragEnd RunPartDrag(std::shared_ptr<TPartDragOffer> offer) = 0;
  // The window takes the pointer's moves and release wherever the pointer
  // goes, until the button is released.
  virtual void KeepPointer() = 0;
};
