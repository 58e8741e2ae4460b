#pragma once

#include <string>

#include "app/HintWinF.h"
#include "app/MainFeature.h"
#include "app/MyHintWindow.h"
#include "app/RootInfoText.h"
#include "core/Geometry.h"

class TPopupViews;

// The main window's hints: the level that filters them, the window's hint
// that follows the pointer, the timer that shows and hides the pop-up hint,
// the hint window's memo, and the font height the hint, part information and
// message windows share.
class TWindowHints : private TMainFeature {
 public:
  explicit TWindowHints(TMainForRunF& main);
  ~TWindowHints();

  // The hint level everywhere it is kept (0 none, 1-7 which hints show).
  void SetHintLevel(int level);
  int HintLevel() const { return Level; }
  // The level a board brings, before anything shows by it.
  void NoteHintLevel(int level) { Level = level; }
  // The hint and information windows' font size (15 below 9).
  void SetEditorFontSize(int size);
  int HintFontSize() const { return FontSize; }
  void NoteHintFontSize(int size) { FontSize = size; }
  // Dialogs silence hints around their modal phase.
  void SuppressHints(bool flag);
  // The application's current hint changed: the hint window's memo shows it.
  void OnApplicationHint(const std::string& hint);
  // The window's hint follows the engine's hint text, else the run engine's,
  // else the board's information text.
  void UpdateWindowHint();
  // Input that may close the shown hint.
  void HintMessage(TMyHintWindow::TMessage message);
  // The hint's timer: a hint shows once the pointer rests over it, and goes
  // after a while.
  void HintTick();
  // Whether HintTick has anything to do: a hint shown, or one waiting to show.
  bool HintPending() const { return HintShown || (!Hint.empty() && ShowHints); }
  // The shown hint goes, and the next shows only after the pointer rests.
  void CancelHint();

  // The window's hint; shown only while hints are not suppressed.
  const std::string& WindowHint() const { return Hint; }
  // The cursor when the hint was last painted; x -1000: no hint shows.
  const TIntPoint& HintCursorPos() const { return CursorAtHint; }
  TMyHintWindow& PopupHint() { return HintWindow; }
  THintWinF& HintWin() { return InfoWindow; }
  // The views of the menus and the hints; none in tests that need none.
  TPopupViews* Popups() const { return Views; }
  void SetPopups(TPopupViews* views) { Views = views; }

 private:
  // The pop-up hint lays itself out from the level, the delay and the
  // cursor kept here.
  friend class TMyHintWindow;

  int Level = 0;
  int FontSize = 15;
  std::string Hint;
  // The board's information text as the hint last read it.
  TRootInfoText RootInfo;
  bool ShowHints = true;
  // Millisecond of day the hint delay started; 0 not started.
  int HintStartTime = 0;
  // The cursor when the hint was last painted; x -1000: no hint shows.
  TIntPoint CursorAtHint{-1000, 0};
  TMyHintWindow HintWindow{*this};
  THintWinF InfoWindow;
  bool HintShown = false;
  int HintShownTime = 0;
  // Millisecond of day before which the next hint is not tried.
  int HintRetryTime = 0;
  TPopupViews* Views = nullptr;
};
