// The menu of a running board outside the editor (full screen, window frame,
// semi-transparency, pause, zoom, version, quit), and the help pages.

#include <filesystem>
#include <string>

#include "app/HelpAddress.h"
#include "app/HintText.h"
#include "app/MainForRun.h"
#include "app/MainWindowView.h"
#include "app/PopupViews.h"
#include "board/BoardMenu.h"
#include "board/TmExeDM.h"
#include "core/CursorDM.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "script/RunControl.h"
#include "storage/FileM.h"
#include "ui/editors/HintEditF.h"
#include "ui/panels/TmDialogF.h"

namespace {

// The window's opacity while it is semi-transparent.
constexpr int kSemiTransparent = 192;

// Fills only the name, caption and shortcut, leaving the item's other fields at their defaults.
TMenuItem Item(const char* name, const char* caption, const char* shortcut) {
  TMenuItem item;
  item.Name = name;
  item.Caption = caption;
  item.Shortcut = shortcut;
  return item;
}

}  // namespace

// Built afresh at each popup, so the marks match the current window and run state.
TMenuItem TMainForRunF::RunTimePopupMenu() const {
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
  // The entries are addressed by index: 4, 7 and 10 are separators, the marks go on 0 to 3, volume
  // on 5 and 6, and speed on 8 and 9. Adding an entry shifts these indices.
  items[0].Checked = View && View->Maximized();
  items[1].Checked = View && !View->Borderless();
  items[2].Checked = SemiTransparent;
  items[3].Checked = RunControl().IsRunPaused();
  // Volume steps stop at 0 and 100, and speed steps at 0 and 500.
  items[5].Enabled = Volume < 100;
  items[6].Enabled = Volume > 0;
  items[8].Enabled = Speed > 0;
  items[9].Enabled = Speed < 500;
  return menu;
}

void TMainForRunF::PopupRunTimeMenu() {
  const TMenuItem menu = RunTimePopupMenu();
  const TMenuItem* chosen = Popups ? Popups->PopupBoardMenu(menu) : nullptr;
  // Nothing happens without a popup view or a choice.
  if (!chosen) return;
  const std::string name = chosen->Name;
  if (name == "FullScreenMItem") FullScreenMItemClick();
  else if (name == "DispBoarderMItem") DispBoarderMItemClick();
  else if (name == "DispTrMItem") DispTrMItemClick();
  else if (name == "PauseMItem") RunControl().SetPauseState(true);
  else if (name == "Zoom100MItem" && TmExeDM) TmExeDM->ZoomToWholeBoard();
  else if ((name == "ZoomUpMItem" || name == "ZoomDownMItem") && TmExeDM)
    TmExeDM->ZoomStep(name == "ZoomUpMItem", LastPoint.x, LastPoint.y, false);
  else if (name == "RuTimeVesionMItem") VersionMItemClick();
  else if (name == "ExitMItem") Close();
}

// Leaves full screen first, clears TransparentBoard and toggles the opacity between
// kSemiTransparent and 255. Either way the frame is shown again.
void TMainForRunF::DispTrMItemClick() {
  if (!View) return;
  if (View->Maximized()) FullScreenMItemClick();
  TransparentBoard = false;
  SemiTransparent = !SemiTransparent;
  View->SetOpacity(SemiTransparent ? kSemiTransparent : 255);
  View->SetBorderless(false);
}

// Width and height are taken before the change, and keepClientSize adds the frame measured after
// it. Example: an 800×600 client with a 16×39 frame gives 816×639 bounds, and without a frame it
// gives 800×600.
void TMainForRunF::DispBoarderMItemClick() {
  if (!View) return;
  // Switching semi-transparency off restores the frame, so the first branch below follows.
  if (SemiTransparent) DispTrMItemClick();
  const int width = View->ClientWidth(), height = View->ClientHeight();
  auto keepClientSize = [&] {
    const TRect bounds = View->Bounds();
    const int frameW = bounds.Width() - View->ClientWidth();
    const int frameH = bounds.Height() - View->ClientHeight();
    View->SetBounds({bounds.left, bounds.top, bounds.left + width + frameW, bounds.top + height + frameH});
  };
  if (!View->Borderless()) {
    View->SetBorderless(true);
    keepClientSize();
  } else if (View->Maximized()) {
    FullScreenMItemClick();
    TransparentBoard = false;
  } else {
    TransparentBoard = false;
    View->SetBorderless(false);
    keepClientSize();
  }
}

void TMainForRunF::ShowHelp() {
  // Help is offered only in the editor when not play-only, or on the list board.
  if (!(EditorMode && !PlayOnly) && !ListBoardMode) return;
  const std::string path = TCursorDM::DefaultArtFolder() + "/help/index.html";
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    ShowErrorMessage("Helpﾌｧｲﾙ " + path + " がないため、Helpを起動出来ません。");
    return;
  }
  // From the part information window the help opens at the word at the
  // statement memo's caret.
  const std::string address = HelpAddress(std::filesystem::absolute(path, error).string(), PartInfoHelpTopic());
  // The address is queued for launch; nothing is queued without FileM.
  if (FileM) FileM->QueueFileLaunch(address, "");
  // The window fills with the hints of what the pointer passes over; until
  // then it tells what it is for rather than stand empty.
  if (HintWin.Text.empty()) HintWin.SetText(TrimHint(TTmDialogF::Hint(TDialogButton::Help)));
  HintWin.ShowNormal();
}
