#pragma once

#include "app/HintText.h"
#include "core/Rect.h"

class THintWinF;
struct TMenuItem;

// The desktop's side of the windows that pop up over the board: the board
// menu, the application's hint and the hint window. The Qt program installs
// its views; tests install one that records.
class TPopupViews {
 public:
  virtual ~TPopupViews() = default;
  // Shows the menu at the pointer until an item is chosen or it is closed;
  // answers the item chosen, or none.
  virtual const TMenuItem* PopupBoardMenu(const TMenuItem& menu) = 0;
  // The hint at rect (screen pixels) with its lines and font size.
  virtual void ShowHint(const TRect& rect, const THintLines& lines, int fontSize) = 0;
  virtual void HideHint() = 0;
  // The hint window follows the form.
  virtual void HintWindowChanged(const THintWinF& form) = 0;
};
