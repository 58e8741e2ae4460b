#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Desktop.h"
#include "ui/panels/Panel.h"

class TTmExeDM;

// The command dialog's buttons, in the order of its rows.
enum class TDialogButton : std::uint8_t {
  New,
  Save,
  SaveAs,
  Exit,
  Open,
  Send,
  Print,
  Config,
  PageBackTm,
  PageBackPC,
  PageBackCamera,
  PageBackFile,
  NormalWindow,
  TopMostWindow,
  FullScreen,
  GridDisp,
  SendToNet,
  HideOrShowTool,
  Help,
  HintDisp,
  Cancel,
};
constexpr std::size_t kDialogButtonCount = static_cast<std::size_t>(TDialogButton::Cancel) + 1;

// The window-mode and page-background buttons that the board's menus and
// the button runner reach.
using TWindowModeButton = TDialogButton;

// The command dialog: the board's pop-up of large buttons for everything
// that is not drawing. One for the whole process (TmDialogF()). A handler
// posts a command, opens the next dialog or leaves a window-mode or
// page-background request in the engine (ChosenWindowMode, ChosenPageMode)
// for the caller to post, and closes the dialog.
class TTmDialogF : public TPanel {
 public:
  // ---- What the view shows ----
  std::array<bool, kDialogButtonCount> Enabled{};
  std::array<bool, kDialogButtonCount> Down{};
  std::string GroupCaption = "背景の切換、新しいページや部品の追加";
  // "表示" while the bar is hidden, else "隠す".
  std::string HideOrShowCaption = "隠す";
  // The dialog asked to close; the view ends its modal loop. Hidden: moved
  // off the screen while the next dialog runs.
  bool CloseRequested = false;
  bool Hidden = false;
  // The pointer has been inside since the dialog was shown, and when that
  // was (milliseconds of day).
  bool PointerEntered = false;
  int ShownAt = 0;

  bool IsEnabled(TDialogButton button) const { return Enabled[Index(button)]; }
  bool IsDown(TDialogButton button) const { return Down[Index(button)]; }
  static const char* Caption(TDialogButton button);
  static const char* Hint(TDialogButton button);

  // ---- Handlers ----

  // Fills the buttons from the engine and the window; arms the mouse check.
  void FormShow(int now);
  // A click on the dialog (fromDialog) or the button runner's call (not).
  void Click(TDialogButton button, bool fromDialog);
  // A button's drag ended at (x, y) of the client area of width x height:
  // inside runs the button as a click, outside closes without action.
  void BtnEndDrag(TDialogButton button, int x, int y, int width, int height);
  // Every 100 ms while shown: the cursor (screen pixels) and the window's
  // bounds. From 750 ms after showing, closes once the pointer, having
  // entered, leaves the bounds grown by 32 pixels, or on a right press.
  void DialogMouseCheckTimerTimer(TDesktopPoint cursor, const TDesktopRect& bounds, int now);
  // The window-mode and background buttons: the request goes into the
  // engine; the dialog closes.
  void WindowModeBtnClick(TDialogButton button);

 private:
  static std::size_t Index(TDialogButton button) { return static_cast<std::size_t>(button); }
  void Close() { CloseRequested = true; }
  void New(bool fromDialog);
  void Open();
  void Exit();
  void GridDisp();
  void HideOrShowTool();
  void Help();
  // The file background: a presentation becomes the page's backdrop, other
  // files are added as dropped.
  void PageBackFile(TTmExeDM& engine);
  // The camera panel: a camera part, the camera as the page's background, or
  // the board's default camera settings.
  void PageBackCamera(TTmExeDM& engine);
};

TTmDialogF& TmDialogF();

// Command 0: the dialog shown modally; the window mode and page background
// it chose become commands 33 and 64.
void ShowCommandDialog(TTmExeDM& engine);
