#pragma once

#include <memory>

#include "app/MainFeature.h"
#include "board/BoardMenu.h"

class TObj;

// Copy and paste on the board, with the window as the engine's host: it
// keeps the clip object, takes pasted files and runs the insert dialog.
class TBoardClipboard : private TMainFeature {
 public:
  // Registers paste (25) and copy (48).
  explicit TBoardClipboard(TMainForRunF& main);
  ~TBoardClipboard();

  // Commands 48 and 25 on the shown board.
  void CopyToClipboard(TMenuItemId item);
  void PasteFromClipboard(bool fromMenu);
  // The private copy of the last part copied to the clipboard; none once
  // the window closes.
  TObj* ClipObject() const { return Clip.get(); }
  void KeepClipObject(std::unique_ptr<TObj> copy);
  void DropClipObject();

 private:
  std::unique_ptr<TObj> Clip;
};
