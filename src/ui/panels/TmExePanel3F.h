#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/ToolButtonCode.h"
#include "journal/RecTakeHost.h"
#include "platform/Desktop.h"
#include "model/ObjRef.h"
#include "ui/panels/DropObjPanel.h"
#include "ui/panels/Panel.h"

class TObj;
class TTmExeDM;

// A button of the panel: the code it leaves in Choice and its caption.
struct TPanelButton {
  int Code;
  std::string Caption;
};

// The buttons of the part and board edit panel (Mode 6), in the order the
// panel shows them.
enum class TEditButton : std::uint8_t {
  Delete, Dup, DrawFrontAndDelete, DrawBackAndDelete, PutObj, DrawObjToObj, DupToNextPage, DragMove, Click,
  ApplyMag, DeleteFromAllPage, DupToAllPage, ColorEdit, ObjInfo, AnimConfig, SaveBhn, FindObj, ConnectorEdit,
  Copy, Paste, EditTextOrSound, Close,
};
constexpr std::size_t kEditButtonCount = static_cast<std::size_t>(TEditButton::Close) + 1;

// One button of the edit panel as it is shown: the action code it leaves in
// Choice, its caption, hint and state.
struct TEditButtonState {
  int Code = 0;
  std::string Caption;
  std::string Hint;
  bool Enabled = true;
  bool Visible = true;
};

// The edit panel for a part or the board: it offers the part commands and
// leaves the one chosen in Choice (-1 none). One for the whole process
// (TmExePanel3F()).
class TTmExePanel3F : public TPanel {
 public:
  void ClearChoice() {
    Mode = 0;
    Choice = -1;
    SubMode = 0;
    EditPart = nullptr;
    MediaPart = nullptr;
  }
  // 6 a part or the board, 7 the drop and add panel, 8 the end of the
  // record button's recording, 9 a new board.
  int Mode = 6;
  int Choice = -1;
  // How the panel was asked for (6: the focus value; 7: the kind of object offered).
  int SubMode = 0;
  // Mode 6: the part edited, or the board root.
  TObjRef TargetPart;
  // Mode 7: where the object offered goes, and the object.
  TObjRef DropTarget;
  TObjRef DropSource;
  // Set by the editor button: the part whose editor opens after the panel.
  TObjRef EditPart;
  TObjRef MediaPart;
  TDesktopPoint CursorAtShow;
  // Mode 7's check boxes "背景色を透明" and "外側を透明".
  bool TransparentBackground = false;
  bool TransparentOutside = false;
  // Mode 8: the window title and the check boxes.
  std::string Title;
  TTakeFinishChecks RecordChecks;
  // Mode 7: the drop and add panel; Mode 9: the new-board panel. A button
  // that ends the panel, or the mouse check, sets CloseRequested; the view
  // then ends its modal loop.
  TDropPanel Drop;
  TNewBoardPanel NewBoard;
  bool CloseRequested = false;

  // The buttons the present mode offers, in order (Modes 7 and 8).
  std::vector<TPanelButton> Buttons() const;

  // ---- Mode 6: the part and board edit panel ----

  // The board shown when the panel opened, and whether its current page's
  // front drawing and background are empty.
  TObjRef BoardRoot;
  bool FrontEmpty = true;
  bool BackgroundEmpty = true;
  // The mouse check (PopupMouseCheck.h).
  bool PointerEntered = false;
  int ShownAt = 0;
  // The window caption and the buttons, as SetupEditButtons leaves them.
  std::string Caption;
  std::array<TEditButtonState, kEditButtonCount> EditButtons;
  const TEditButtonState& Button(TEditButton button) const {
    return EditButtons[static_cast<std::size_t>(button)];
  }

  // The panel is shown: sets up the buttons and arms the mouse check.
  void FormShow();
  // The codes, captions, hints and enabled states for TargetPart, or for the
  // board when TargetPart is none or the board itself.
  void SetupEditButtons();
  // An action button: its code becomes the choice and the panel closes.
  void EditDialogBtnClick(TEditButton button);
  // The editor button: the part's editor opens after the panel; no choice.
  void EditTextOrSoundBtnClick();
  // Every 100 ms while shown: the pointer and the window's frame (screen
  // pixels); leaving or a right click closes with no choice.
  void DialogMouseCheckTimerTimer(TDesktopPoint cursor, const TDesktopRect& frame, int now);
  // The button that takes the focus at show.
  TEditButton FocusButton() const;
  // Where the window goes relative to the pointer, for its size.
  TDesktopPoint PlacementOffset(int width, int height) const;
};

TTmExePanel3F& TmExePanel3F();

// Shows the edit panel for a part (none: the board) at the pointer and
// carries out the action chosen; focus value 0 from the Delete key, 1 from
// Insert, -1 otherwise.
void RunEditPanel(TTmExeDM& engine, TObj* part, int focus);

// The action a tool button's command presets for the panel: delete takes the
// selected part off its page, or the page when nothing is selected; none for
// a button that is no part command.
std::optional<int> PresetEditAction(ToolButtonCode button, bool partSelected);

// Carries out a preset action on the selected part (none: the board) without
// showing the panel.
void RunPresetEditAction(TTmExeDM& engine, int action);
