// The board menu as the main window opens it, and what the menu, the keys and
// the quick buttons ask of the window: the full-screen toggle and help.
#include <algorithm>

#include "app/MainForRun.h"
#include "app/MainWindowView.h"
#include "app/PopupViews.h"
#include "board/TmExeDM.h"
#include "core/BusyGuard.h"
#include "core/Messages.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "ui/panels/TmDialogF.h"

void TMainForRunF::PopupBoardMenu(TObj* listItem) {
  if (ListBoardMode) {
    PopupListMenu(listItem);
    return;
  }
  if (PlayOnly || !EditorMode) {
    PopupRunTimeMenu();
    return;
  }
  if (!TmExeDM) return;
  CancelHint();
  TmExeDM->WindowCursor.clear();
  ShowEngineCursor();
  TmExeDM->TmPopupMenuPopup();
  const TMenuItem* chosen = nullptr;
  {
    // Holds the command queue while the menu is open.
    TBusyScope hold;
    if (Popups) chosen = Popups->PopupBoardMenu(TmExeDM->TmPopupMenu);
  }
  if (!chosen) return;
  // The item acts as it was when chosen, whatever its action changes.
  const TMenuItem item = *chosen;
  TmExeDM->MenuItemClick(item);
}

void TMainForRunF::FullScreenMItemClick() {
  if (!TmExeDM) return;
  TTmExeDM& engine = *TmExeDM;
  engine.ChosenWindowMode = engine.ChosenPageMode = -1;
  TmDialogF().WindowModeBtnClick(View && View->Borderless() ? TWindowModeButton::NormalWindow
                                                            : TWindowModeButton::FullScreen);
  if (engine.ChosenWindowMode != -1) PostCommand(nullptr, engine.ChosenWindowMode, TCommandCode::SetWindowMode);
  if (engine.ChosenPageMode != -1) PostCommand(nullptr, engine.ChosenPageMode, TCommandCode::SetPageBackdrop);
  engine.ChosenWindowMode = engine.ChosenPageMode = -1;
}
