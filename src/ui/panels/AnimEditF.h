#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/ObjRef.h"
#include "ui/panels/Panel.h"

class TImg;
class TObj;
class TTmExeDM;

// The controls of the animation editor whose changes the editor handles.
enum class TAnimControl : std::uint8_t {
  None,
  StartAnim,
  AutoAnim,
  LoopCount,
  Time1,
  Time2,
  PageGrid,
  PageTime,
  TotalTime,
  TimeScroll,
  TotalScroll,
  Mode1,
  Mode2,
  Mode3,
  AutoZeroPage,
  IntPage,
  MouseDrag,
  AnimType,
  ParentAnimType,
  JumpPage,
  NextPageAtCursor,
  EffectTime,
  AnimEffect,
  AnimParam,
  EffectAtPage,
  RunStatus,
};

// The page-time and animation editor: the pages of one part with their
// display times, the loop and start settings, the mouse actions and the
// page effect with its preview. Every change is written into the part at
// once and, for a part of the shown board, is one undo step. The fields
// below the handlers are what its controls show; the view fills its widgets
// from them and reports the user's edits through the handlers. One for the
// whole process (AnimEditF()).
class TAnimEditF : public TPanel {
 public:
  TAnimEditF();
  ~TAnimEditF() override;

  // None: the board the run engine runs.
  void SetTargetPart(TObj* part);
  // The edited part while it still lies in the shown or run board; a part
  // that left it is dropped.
  TObj* Target();

  // Fills the control fields from the part; without force the focused
  // control keeps what is typed. Never writes into the part.
  void RefreshEditor(bool force);

  // A check box, list, radio button or the track bar changed.
  void CBoxClick(TAnimControl sender);
  // Wait-time edits (Time1, Time2): the typed seconds are stored.
  void EditExit(TAnimControl edit);
  void UpDownClick(TAnimControl edit, bool up, bool ctrl, bool shift);
  // Rows first..last of the page grid were selected.
  void PageTimeGridClick(int first, int last);
  void PageTimeEditExit();
  void PageTimeEditKeyDown(bool up, bool ctrl, bool shift);
  void TotalPageTimeEditExit();
  void TimeScrollBarChange(TAnimControl bar, int position);
  void SetEffectWord(std::uint32_t word);
  void NormalizePageTimes();
  void AddNewPageBtnClick();
  void AddSamePageBtnClick();
  void DeletePageBtnClick();
  void DeleteSelectedPages();
  // toPrevious: "前へ", else "後へ".
  void MoveBtnClick(bool toPrevious);
  // "一時停止": pauses or resumes the run.
  void PauseBtnClick();
  // The jump list as it opens: the seven special targets, then the parent's
  // pages (at least up to the current value, at most 1000).
  std::vector<std::string> JumpPageItems();
  // The 200 ms preview tick.
  void AnimTimerTimer();
  void FormHide();

  // ---- What the controls show ----
  std::string Caption;
  bool GroupsShown = false;
  bool DeletePageEnabled = false;
  bool MouseDragEnabled = false;
  bool RunSettingsEnabled = true;    // start, loop, loop count, wait times
  bool ParentActionsEnabled = false;  // the mouse lists and the jump page
  bool StartAnimChecked = false;
  bool AutoAnimChecked = false;
  bool RunStatusChecked = false;
  bool PauseDown = false;
  bool AutoZeroPageChecked = false;
  bool IntPageChecked = false;
  bool NextPageAtCursorChecked = false;
  bool EffectAtPageChecked = false;
  std::vector<std::string> LoopCountItems;
  int LoopCountIndex = 0;
  std::string LoopCountText;
  std::string Time1Text;
  std::string Time2Text;
  std::vector<std::array<std::string, 2>> GridRows;
  int SelectionFirst = 0;
  int SelectionLast = 0;
  int TopRow = 0;
  std::string PageTimeText;
  int TimeScrollPosition = 0;
  std::string TotalText;
  int TotalScrollPosition = 0;
  int ModeChecked = 0;  // 0 none, else the AnimMode of the checked button
  int MouseDragIndex = 0;
  int AnimTypeIndex = 0;
  int ParentAnimTypeIndex = 0;
  int JumpPageIndex = 0;  // the stored value + 7
  int EffectTimePosition = 0;
  int EffectClassIndex = 0;
  std::vector<std::string> ParamItems;
  int ParamIndex = 0;
  TAnimControl Focus = TAnimControl::None;
  // The preview picture of the current effect (80 x 80).
  std::unique_ptr<TImg> Preview;

  TObjRef TargetPart;
  bool Refreshing = false;
  double PreviewPhase = 0;

 private:
  bool Shows(TAnimControl control, bool force) const { return force || Focus != control; }
  // Whether the part lies in the board the main window shows: only then are
  // its changes reported and undone.
  bool InMainBoard(TObj* part) const;
  void HubBefore(TObj* part);
  void HubAfter(TObj* part);
  void ShowLoopCount(TObj& part, bool force);
  void ShowPageGrid(TObj& part, bool force);
  void ShowSelectedTotal(TObj& part);
  // A page after the shown one, blank or a copy of it.
  void AddPage(bool copyShown);
  void ShowEffect(TObj& part, bool force);
  int SelectedSum(TObj& part);
  void ScaleSelectedTimes(TObj& part, int total);
  void SetAllTimes(TObj& part, int ms);
  void ApplyTotal(TObj& part, int total);
  void ApplyRunIndicator(TObj& part, TAnimControl sender);
  void DrawPreview(std::uint32_t word);

  bool EffectShown = false;
  bool InPreview = false;
  bool Deleting = false;
};

TAnimEditF& AnimEditF();

// The editor's window on the desktop, shown beside the board and kept
// (modeless). The Qt window registers itself at start-up; without one the
// editor keeps its state only (tests).
class TAnimEditWindow {
 public:
  virtual ~TAnimEditWindow() = default;
  // Shows the window (near the pointer when it was hidden) and brings it
  // to the front; it fills itself from the editor.
  virtual void ShowWindow() = 0;
};

void SetAnimEditWindow(TAnimEditWindow* window);

// Command 6: the editor on the menu's part.
void ShowAnimEditor(TTmExeDM& engine);
