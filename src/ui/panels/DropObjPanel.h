#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/panels/BoardSizeList.h"

class TImg;
class TTmExePanel3F;

// How a button of the drop and add panel acts when clicked.
enum class TDropRole {
  Choose,    // its code becomes the choice and the panel closes
  Add,       // as Choose, but adding a part to a part adds it as a child
  Repeat,    // "連続": adds again now, the panel stays open
  NextPage,  // "次ページに追加": adds on the next page now, the panel stays open
  Close,     // the choice is -1
};

struct TDropButton {
  std::string Name;  // the control's name
  int Code = -1;
  std::string Caption;
  std::string Hint;
  bool Enabled = true;
  TDropRole Role = TDropRole::Choose;
};

// What the drop and add panel (Mode 7) shows: its buttons in order (the
// main ones first, then the repeat, next-page, quick and close buttons),
// the caption, and whether the two transparency boxes show.
struct TDropPanel {
  std::string Caption;
  std::vector<TDropButton> Buttons;
  bool CheckBoxesShown = false;
  // The source belongs to the board shown: the pointer check may close the
  // panel.
  bool Internal = false;
  int RepeatCount = 2;
  // What is added, on white, for "次ページに追加"; where it goes, when that
  // is a part other than the board and the source, with its hint.
  std::shared_ptr<TImg> SourcePicture;
  std::shared_ptr<TImg> TargetPicture;
  std::string TargetHint;
};

// The pictures of the drop and add panel are this many pixels square.
constexpr int kDropPictureSide = 100;

// The new-board panel (Mode 9): the size list and "現在の内容を全て消して、置換える".
struct TNewBoardPanel {
  std::vector<TBoardSize> Monitors;  // set by the caller
  std::vector<std::string> SizeItems;
  int SizeIndex = 0;
  bool ClearAll = false;
};

// Mode 7: fills panel.Drop from DropTarget, DropSource and SubMode.
void SetupDropButtons(TTmExePanel3F& panel);
// A click on button index of panel.Drop.
void DropButtonClick(TTmExePanel3F& panel, std::size_t index);

// Mode 9: the size list, the first entry chosen.
void SetupNewBoardPanel(TTmExePanel3F& panel);
// An entry chosen in the size list; the custom entry asks for its size.
void TmSizeCBoxSelect(TTmExePanel3F& panel, int index);
// OK: the board is replaced, or a new window starts with the size.
void ChangeNewTmOKBtnClick(TTmExePanel3F& panel);
// Command 30: the new-board panel, for the monitors of the screen.
void ShowNewBoardPanel(const std::vector<TBoardSize>& monitors);
