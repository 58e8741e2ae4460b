// The board menu as the main window opens it, the run-time menu, and what
// the menu, the keys and the quick buttons ask of the window: the
// full-screen toggle and help.

#include "app/BoardMenus.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/CommandDispatcher.h"
#include "app/HelpAddress.h"
#include "app/HintText.h"
#include "app/ListBoard.h"
#include "app/MainForRun.h"
#include "app/PointerRouting.h"
#include "app/SeeThroughWindow.h"
#include "app/WindowDialogs.h"
#include "app/WindowHints.h"
#include "app/WindowPicture.h"
#include "app/MainWindowView.h"
#include "app/PopupViews.h"
#include "app/CommandQueue.h"
#include "board/TmExeDM.h"
#include "core/BusyGuard.h"
#include "core/CursorDM.h"
#include "core/Messages.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "script/RunControl.h"
#include "storage/FileM.h"
#include "ui/editors/HintEditF.h"
#include "ui/panels/TmDialogF.h"

namespace {

// The window's opacity while it is semi-transparent.
constexpr int kSemiTransparent = 192;

// Builds a leaf entry from name, caption and shortcut, and leaves every other TMenuItem field at
// its default.
TMenuItem Item(const char* name, const char* caption, const char* shortcut) {
  TMenuItem item;
  item.Name = name;
  item.Caption = caption;
  item.Shortcut = shortcut;
  return item;
}

}  // namespace

// Each lambda holds this, so the dispatcher calls into this object for as long as it keeps them.
TBoardMenus::TBoardMenus(TMainForRunF& main) : TMainFeature(main) {
  TCommandDispatcher& commands = Main.Dispatcher();
  // The event's part argument becomes the list item that the list board's menu is opened for.
  commands.Register(TCommandCode::PopupMenu, [this](TEventData& item) { PopupBoardMenu(item.Argument.Part.Get()); });
  commands.Register(TCommandCode::ShowHelp, [this](TEventData&) { ShowHelp(); });
}

// Three menus are tried in order: the list board's item menu in list-board mode, then the run-time
// menu when play-only or outside the editor, and otherwise the engine's own popup menu.
void TBoardMenus::PopupBoardMenu(TObj* listItem) {
  if (Main.ListBoardMode()) {
    Main.ListBoard().PopupListMenu(listItem);
    return;
  }
  if (Main.PlayOnly() || !Main.EditorMode()) {
    PopupRunTimeMenu();
    return;
  }
  TTmExeDM* engine = Main.Engine();
  if (!engine) return;
  Main.Hints().CancelHint();
  engine->Window().SetCursor("");
  Main.Picture().ShowEngineCursor();
  // The engine prepares TmPopupMenu before the popup views are given it, so whatever it sets here
  // is what the menu shows.
  engine->TmPopupMenuPopup();
  const TMenuItem* chosen = nullptr;
  {
    // Holds the command queue while the menu is open.
    TBusyScope hold;
    // With no popup views, chosen stays null and the function returns without acting.
    if (TPopupViews* popups = Main.Hints().Popups()) chosen = popups->PopupBoardMenu(engine->TmPopupMenu);
  }
  if (!chosen) return;
  // The item acts as it was when chosen, whatever its action changes.
  const TMenuItem item = *chosen;
  engine->MenuItemClick(item);
}

// Clicks the command dialog's window-mode button, which leaves its choice in the engine's
// ChosenWindowMode and ChosenPageMode. A value other than -1 is posted as a command, so the change
// happens later from the queue rather than here. The chosen modes are cleared before and after, so
// only this click's choice is posted.
void TBoardMenus::FullScreenMItemClick() {
  if (!Main.Engine()) return;
  TTmExeDM& engine = *Main.Engine();
  engine.Window().ClearChosenModes();
  // A borderless view asks for the normal window; a framed view, or no view, asks for full screen.
  TmDialogF().WindowModeBtnClick(Main.View() && Main.View()->Borderless() ? TWindowModeButton::NormalWindow
                                                            : TWindowModeButton::FullScreen);
  if (engine.ChosenWindowMode != -1) Main.Commands().PostCommand(nullptr, engine.ChosenWindowMode, TCommandCode::SetWindowMode);
  if (engine.ChosenPageMode != -1) Main.Commands().PostCommand(nullptr, engine.ChosenPageMode, TCommandCode::SetPageBackdrop);
  engine.Window().ClearChosenModes();
}

// The menu is built anew on each call. The flags below address Children by position, separators
// included: 0 full screen, 1 frame, 2 semi-transparent, 3 pause, 5 and 6 volume, 8 and 9 speed.
// Adding or moving an item shifts these positions.
TMenuItem TBoardMenus::RunTimePopupMenu() const {
  TMenuItem menu;
  menu.Children = {Item("FullScreenMItem", "全画面表示(&F) F11", "Esc"),
                   Item("DispBoarderMItem", "ｳｨﾝﾄﾞｳ枠表示(&W)", "F2"),
                   Item("DispTrMItem", "半透明表示(&T)", "F3"),
                   Item("PauseMItem", "一時停止(&P)", "NumLock"),
                   MenuSeparator(),
                   Item("SoundUpMItem", "音量を上げる", "Ctrl+Up"),
                   Item("SoundDownMItem", "音量を下げる", "Ctrl+Down"),
                   MenuSeparator(),
                   Item("SpeedDownMItem", "再生速度を遅く", "Ctrl+Left"),
                   Item("SpeedUpMItem", "再生速度を速く", "Ctrl+Right"),
                   MenuSeparator(),
                   Item("Zoom100MItem", "等倍表示(&R,Ctrl 0)", "Shift+Home"),
                   Item("ZoomUpMItem", "拡大(ﾎｲｰﾙ&Up,Ctrl +)", "Shift+PgUp"),
                   Item("ZoomDownMItem", "縮小(ﾎｲｰﾙ&Dn,Ctrl -)", "Shift+PgDn"),
                   MenuSeparator(),
                   Item("RuTimeVesionMItem", "ﾊﾞｰｼﾞｮﾝ情報(&I）", ""),
                   Item("ExitMItem", "終了(&Q)", "Alt+F4")};
  // The check marks and limits as the window and the run are now.
  auto& items = menu.Children;
  TMainWindowView* view = Main.View();
  items[0].Checked = view && view->Maximized();
  items[1].Checked = view && !view->Borderless();
  items[2].Checked = HalfSeen;
  items[3].Checked = RunControl().IsRunPaused();
  // Volume runs from 0 to 100 and speed from 0 to 500; at a limit the item that would pass it is
  // disabled, so at speed 500 the speed-up item is greyed.
  items[5].Enabled = Main.Volume() < 100;
  items[6].Enabled = Main.Volume() > 0;
  items[8].Enabled = Main.Speed() > 0;
  items[9].Enabled = Main.Speed() < 500;
  return menu;
}

void TBoardMenus::PopupRunTimeMenu() {
  const TMenuItem menu = RunTimePopupMenu();
  TPopupViews* popups = Main.Hints().Popups();
  const TMenuItem* chosen = popups ? popups->PopupBoardMenu(menu) : nullptr;
  if (!chosen) return;
  const std::string name = chosen->Name;
  // Items are matched by Name, so their order in the menu does not matter here. The zoom items act
  // only when an engine exists, and they zoom about the pointer's last position.
  if (name == "FullScreenMItem") FullScreenMItemClick();
  else if (name == "DispBoarderMItem") DispBoarderMItemClick();
  else if (name == "DispTrMItem") DispTrMItemClick();
  else if (name == "PauseMItem") RunControl().SetPauseState(true);
  else if (name == "Zoom100MItem" && Main.Engine()) Main.Engine()->ZoomToWholeBoard();
  else if ((name == "ZoomUpMItem" || name == "ZoomDownMItem") && Main.Engine())
    Main.Engine()->ZoomStep(name == "ZoomUpMItem", Main.Pointer().LastPoint().x, Main.Pointer().LastPoint().y, false);
  else if (name == "RuTimeVesionMItem") Main.Dialogs().VersionMItemClick();
  else if (name == "ExitMItem") Main.Close();
}

// Full screen is left first, then the transparent board is turned off and HalfSeen flips. Opacity
// becomes 192 or fully opaque, and the frame always comes back, whichever way the toggle went.
void TBoardMenus::DispTrMItemClick() {
  TMainWindowView* view = Main.View();
  if (!view) return;
  if (view->Maximized()) FullScreenMItemClick();
  Main.SeeThrough().SetTransparentBoard(false);
  HalfSeen = !HalfSeen;
  view->SetOpacity(HalfSeen ? kSemiTransparent : 255);
  view->SetBorderless(false);
}

void TBoardMenus::DispBoarderMItemClick() {
  TMainWindowView* view = Main.View();
  if (!view) return;
  // Leaving semi-transparency also brings the frame back, so the first branch below then takes it
  // off.
  if (HalfSeen) DispTrMItemClick();
  // The client size is read after that step. keepClientSize adds the current frame thickness to
  // it: for a client of 800x600 and a frame that now measures 16x39, the bounds become 816x639 at
  // the same top-left corner.
  const int width = view->ClientWidth(), height = view->ClientHeight();
  auto keepClientSize = [&] {
    const TRect bounds = view->Bounds();
    const int frameW = bounds.Width() - view->ClientWidth();
    const int frameH = bounds.Height() - view->ClientHeight();
    view->SetBounds({bounds.left, bounds.top, bounds.left + width + frameW, bounds.top + height + frameH});
  };
  // A framed window loses its frame and keeps its client size. A borderless, maximized one leaves
  // full screen through the toggle, with no size kept. A borderless normal one gets its frame
  // back, keeping its client size.
  if (!view->Borderless()) {
    view->SetBorderless(true);
    keepClientSize();
  } else if (view->Maximized()) {
    FullScreenMItemClick();
    Main.SeeThrough().SetTransparentBoard(false);
  } else {
    Main.SeeThrough().SetTransparentBoard(false);
    view->SetBorderless(false);
    keepClientSize();
  }
}

void TBoardMenus::ShowHelp() {
  // Help opens only in the editor when not play-only, or in list-board mode; otherwise the call
  // returns silently.
  if (!(Main.EditorMode() && !Main.PlayOnly()) && !Main.ListBoardMode()) return;
  const std::string path = TCursorDM::DefaultArtFolder() + "/help/index.html";
  std::error_code error;
  // The error_code overload does not throw; when the check fails it returns false, so the help
  // counts as missing and the message shows.
  if (!std::filesystem::exists(path, error)) {
    ShowErrorMessage("Helpﾌｧｲﾙ " + path + " がないため、Helpを起動出来ません。");
    return;
  }
  // From the part information window the help opens at the word at the
  // statement memo's caret.
  const std::string address = HelpAddress(std::filesystem::absolute(path, error).string(), PartInfoHelpTopic());
  // The launch is only queued. Without FileM nothing opens, but the hint window below still shows.
  if (FileM) FileM->QueueFileLaunch(address, "");
  // The window fills with the hints of what the pointer passes over; until
  // then it tells what it is for rather than stand empty.
  THintWinF& window = Main.Hints().HintWin();
  if (window.Text.empty()) window.SetText(TrimHint(TTmDialogF::Hint(TDialogButton::Help)));
  window.ShowNormal();
}
