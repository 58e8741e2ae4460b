#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/ObjRef.h"
#include "script/WatchHost.h"
#include "ui/editors/HintAttributeBoxes.h"
#include "ui/editors/MemoPositions.h"
#include "ui/editors/VariableDragRecord.h"
#include "ui/editors/WatchList.h"
#include "ui/panels/Panel.h"

class TObj;

// What the part information window shows on the screen: the view registers
// itself and is told when the window's fields changed.
class THintEditWindow {
 public:
  virtual ~THintEditWindow() = default;
  // nearCursor: placed near the pointer (a user's request), else where it was.
  virtual void ShowWindow(bool nearCursor) = 0;
  virtual void HideWindow() = 0;
  // The fields changed: the controls follow (each only where it differs).
  virtual void Changed() = 0;
  // The reference menu's entries are ready: it opens at the pointer.
  virtual void PopupReferenceMenu() = 0;
};

// The window's size as stored with the board, cut to the work area.
struct THintWindowSize {
  int Width = 0;
  int Height = 0;
  int MessageHeight = 0;
};

// The part information window: the shown part's kind, name, pages, flags,
// attributes and memo, its statements with their build, and the messages and
// variables under them. One for the whole process (HintEditF()).
//
// The controls' contents are plain fields here: the view shows them, writes
// what the user typed back into them and calls the handlers.
class THintEditF : public TPanel, public TWatchHost {
 public:
  THintEditF() = default;
  ~THintEditF() override;

  // The part the window shows: a part outside the held board, or none,
  // becomes the board root. Stores what the window holds for the part shown
  // before (its memo, its statements with their build).
  void SetTargetPart(TObj* part);
  // The shown part, only while a board is held and the part lies in it.
  TObj* HeldPart() const;
  // The board root of the held board, or none.
  static TObj* HeldRoot();

  void Show(bool nearCursor);
  void Hide();
  // Every field from the shown part (the board root when it left the board).
  void RefreshPartInfo();
  // The height in pixels of the two memos' and the message list's font (the
  // list's lines are two pixels higher).
  void SetEditorFontSize(int size);
  // The 200 ms refresh: what the user is typing into stays as it is.
  void UpdateDispTimerTimer();
  void RefreshPartNameList(bool keepTyping);
  void RefreshPageList(bool keepFocused);
  void RefreshAttributeEdits(bool keepFocused);
  // The message and variable list and the caption.
  void RefreshMessageList();

  // ---- Window ----
  // The stored size limited to the work area; a message height of 32 or
  // less, or leaving under 32 pixels of the client, becomes 110.
  THintWindowSize FormShow(int workWidth, int workHeight, int clientHeight) const;
  // The user resized the window or moved the splitter: kept with the board.
  void FormResize(int width, int height);
  void SplitterMoved(int messageHeight);

  // ---- Flags, name, pages, memo ----
  enum class TFlag { Lock, Local, Clip };
  void ChkBoxClick(TFlag flag, bool checked);
  // The part memo's text changed (reported) / is stored quietly.
  void ObjMemoChange();
  void StorePartMemo();
  // Enter in the name box: sanitised, made unique and sent as a rename.
  void ObjNameCBoxEnter();
  void ObjNameCBoxSelect(int index);
  // Enter in the page box: "n", "n:name" or "name".
  void PageCBoxEnter();
  void PageCBoxSelect(int index);

  // ---- Attribute boxes ----
  void ApplyEditValue(THintBox box, const std::string& text);
  // Up or Down in a box (key: Ctrl and Shift count) or on its up-down.
  void StepBox(THintBox box, bool up, bool key, bool ctrl, bool shift);
  void ChangeMItemClick(THintMenuEntry entry);
  std::string BoxText(THintBox box) const { return BoxTexts[static_cast<std::size_t>(box)]; }

  // ---- Statement memo ----
  // Leaving the memo: stores a changed text, building it unless only blanks
  // at its ends changed.
  void EquMemoExit();
  // Ctrl+Enter: on the press (answers whether the key is taken), and on the
  // release the text is stored and built, changed or not.
  bool EquMemoCtrlEnterPress();
  void EquMemoKeyRelease();
  // "再実行": stores and builds whether the text changed or not.
  void ExecMItemClick();
  // "構築時に戻す": the memo as last stored.
  void EquResetMItemClick();
  // Shows the part with the memo selecting from (line, column) to the end of
  // that line; line 0 or below only shows the part.
  void ShowEquationPosition(TObj* part, int line, int column);
  std::string GetWordAtCaret() const;
  // fromQueue false (menu, key): posts the command that comes back with true.
  void SaveToFileMItemClick(bool fromQueue);
  void LoadFromFileMItemClick(bool fromQueue);

  // A click on the part's icon: the edit panel for the part.
  void IconImgPaintBoxClick();

  // ---- Message list ----
  // A click, Space or Enter on a line.
  void GoToSelectedLine(int index);
  // A press at the left edge of a variable, attribute or if line: the value
  // is watched, or no longer watched.
  void ToggleWatchOfSelectedLine(int index);
  // Every assignment of a watched value prints the calls that made it with
  // the value into the message window.
  void TraceWatchedValue(const TExecDM& machine, const std::string& name, std::uint32_t key, TObj* part,
                         TValData* variable) override;
  // A drag starts on the line: the record says what it carries. False when
  // the line carries no variable.
  bool BeginVariableDrag(int index);
  // A right-button release on a variable or attribute line, or a line
  // dragged back onto the list: the menu of the parts and values the line
  // names. False when the line names none (no menu).
  bool ShowReferenceMenu(int index);
  // An entry of the reference menu: its part is selected and shown, at the
  // line of the value it names.
  void PopupMItemClick(int entry);
  // A key on the list: Space and Enter go to the selected line, Ctrl+F opens
  // the part search and Ctrl+S saves the board. False for any other key.
  enum class TListKey { Space, Enter, CtrlF, CtrlS, Other };
  bool MsgListBoxKeyDown(TListKey key, int index);
  // A line dropped on the statement memo: the shown part's connectors are
  // edited, then its statements are shown again as they are now.
  void EquMemoDragDrop();

  TObjRef TargetPart;
  bool Visible = false;
  // The window is the active one: the help looks up the word at the memo's
  // caret.
  bool Active = false;
  bool RadianDisplay = false;
  bool PendingBuild = false;
  bool Busy = false;
  std::string PendingListSelection;
  std::string RenameText;

  // ---- The controls ----
  std::string Caption = "部品情報";
  std::string KindLabel;
  // The icon is to be drawn again.
  bool IconChanged = false;
  bool LockChkBox = false, LocalChkBox = false, ClipChkBox = false;
  bool LayerEnabled = false;
  std::vector<std::pair<std::string, TObjRef>> NameEntries;
  int NameIndex = -1;
  std::string NameText;
  std::vector<std::string> PageEntries;
  std::string PageText;
  std::array<std::string, kHintBoxCount> BoxTexts{};
  std::string ObjMemoText;
  // The statement memo's text as stored (CR LF) and its caret selection.
  std::string EquMemoText;
  TMemoSelection EquSelection;
  // Set when the window moved the memo's selection; the view takes it.
  bool EquSelectionMoved = false;
  // Lines of the message list with their tags.
  std::vector<std::pair<std::string, std::uint32_t>> MessageLines;
  // Counts the changes of MessageLines: the view refills only on a change.
  int MessageListVersion = 0;
  // The line last gone to; set when the window moved it, the view takes it.
  int ListIndex = -1;
  bool ListIndexMoved = false;
  // The reference menu's entries, the name its line's value goes by and the
  // part that value belongs to.
  std::vector<std::string> ReferenceEntries;
  std::string ReferenceName;
  TObjRef ReferencePart;

  // What has the focus or an open list, as the view tells it.
  int FocusedBox = -1;
  bool NameBoxFocused = false, NameListOpen = false;
  bool PageBoxFocused = false, PageListOpen = false;
  bool MessageListFocused = false;
  int EditorFontSize = 15;

  TWatchList Watches;
  TVariableDragRecord DragRecord;

  THintEditWindow* Window = nullptr;

 private:
  // The run engine's selection the window last followed.
  TObjRef LastSelection;
  // The part's memo and statements as the window last loaded or stored them:
  // what the user has not changed since is never written back.
  std::string LoadedObjMemo, LoadedEquMemo;
  void Changed();
  // Stores the memo text into the part between the change hub's reports and
  // posts its build.
  void StoreAndBuild(TObj* part, bool build);
  // The leaving step without the refresh that follows it.
  void StoreEquMemo();
  void PostBuild(TObj* part);
  void StepText(THintBox box, double value);
  // The kind, the check boxes and the lists of the shown part.
  void RefreshPartFields(const TObj& part, bool keepTyping);
  // The end of a full refresh: the line the pending selection names is gone
  // to, by its index ("0" + index) or by the value's name.
  void ApplyPendingListSelection();
  // Selects and shows the part; the window follows it to the pending line.
  void ShowPartAtLine(TObj* part, const std::string& pending);
};

THintEditF& HintEditF();
// The word the help opens at: the word at the statement memo's caret while
// the part information window is the active one, else "". Makes no window.
std::string PartInfoHelpTopic();
// The window for the part: shown when hidden, refreshed and hidden when shown.
void TogglePartInfoWindow(TObj* part);
// A message-window line that names a part of the board: the window shows that
// part at the statement line the line names, and the part is selected. Only
// while the board is open for editing; false when nothing happened.
bool FollowMessageLine(TObj* board, bool editable, const std::string& line);
