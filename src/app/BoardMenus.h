#pragma once

#include "app/MainFeature.h"
#include "board/BoardMenu.h"

class TObj;

// The board menu as the window opens it, the menu of a running board
// outside the editor (full screen, window frame, semi-transparency, pause,
// zoom, version, quit), and what the menus and keys ask of the window: the
// full-screen toggle and help.
class TBoardMenus : private TMainFeature {
 public:
  // Registers the menu command (9) and help (21).
  explicit TBoardMenus(TMainForRunF& main);

  // Command 9: the board menu at the pointer (the list board's item menu
  // for item).
  void PopupBoardMenu(TObj* item);
  // The menu of a running board outside the editor, with its check marks
  // and limits as they are now.
  TMenuItem RunTimePopupMenu() const;
  void PopupRunTimeMenu();
  // Semi-transparency (opacity 192) on or off.
  void DispTrMItemClick();
  bool SemiTransparent() const { return HalfSeen; }
  // The window frame on or off, the client size kept.
  void DispBoarderMItemClick();
  // The menus' full-screen toggle, through the command dialog's buttons.
  void FullScreenMItemClick();
  // Opens the help; then the hint window shows.
  void ShowHelp();

 private:
  bool HalfSeen = false;
};
