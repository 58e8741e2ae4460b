#pragma once

#include "ui/panels/Panel.h"

class TTmExeDM;

// The command dialog's window-mode and page-background buttons that the
// board's menus and keys reach.
enum class TWindowModeButton { NormalWindow, TopMostWindow, FullScreen, PageBackTm };

// The command dialog: the board's pop-up of large buttons for everything that
// is not drawing. One for the whole process (TmDialogF()). Its buttons leave
// the window mode and page background they ask for in the engine
// (ChosenWindowMode, ChosenPageMode) for the caller to post.
class TTmDialogF : public TPanel {
 public:
  // The window-mode and white-board buttons: the request goes into the
  // engine; the dialog closes.
  void WindowModeBtnClick(TWindowModeButton button);
};

TTmDialogF& TmDialogF();

// Command 0: the dialog shown modally; the window mode and page background
// it chose become commands 33 and 64.
void ShowCommandDialog(TTmExeDM& engine);
