#pragma once

#include "app/PartDragView.h"

class QWidget;

// A part dragged out of the main window as the desktop's drag: a file list
// naming the JPEG board for any program, and the exchange type for another
// instance of the program. Escape cancels, and so does the board when it
// takes the drag back (the main view's drag events feed it the pointer).
class TQtPartDrag final : public TPartDragView {
 public:
  explicit TQtPartDrag(QWidget& window) : Window(window) {}
  TPartDragEnd RunPartDrag(std::shared_ptr<TPartDragOffer> offer) override;
  void KeepPointer() override;

 private:
  QWidget& Window;
};
