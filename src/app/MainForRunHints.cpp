// The main window's hints: the level that filters them, the window's hint
// that follows the pointer, the timer that shows and hides the pop-up hint,
// the hint window's memo, and the font height the hint, part information and
// message windows share.

#include "app/MainForRun.h"
#include "app/PopupViews.h"
#include "board/TmExeDM.h"
#include "core/Clock.h"
#include "model/Obj.h"
#include "script/PrintF.h"
#include "script/RunPointer.h"
#include "ui/editors/HintEditF.h"

namespace {

// A hint goes after half a minute.
constexpr int kHintHidePause = 30000;
// The pointer rests this long before a hint is tried.
constexpr int kHintPause = 200;
constexpr int kSmallestFont = 9;
constexpr int kDefaultFont = 15;

}  // namespace

void TMainForRunF::SetHintLevel(int level) {
  HintLevel = level;
  if (TmExeDM) TmExeDM->HintMode = level;
  ShowHints = level != 0;
  if (!ShowHints) CancelHint();
}

void TMainForRunF::SuppressHints(bool flag) {
  ShowHints = !flag;
  if (flag) CancelHint();
}

void TMainForRunF::SetEditorFontSize(int size) {
  HintFontSize = size < kSmallestFont ? kDefaultFont : size;
  HintEditF().SetEditorFontSize(HintFontSize);
  if (PrintF) PrintF->SetMemoFontSize(HintFontSize);
  HintWin.MemoFontSize = HintFontSize + 2;
  HintWin.SetText(HintWin.Text);
}

void TMainForRunF::OnApplicationHint(const std::string& hint) {
  if (HintWin.Visible) HintWin.SetText(TrimHint(hint));
}

void TMainForRunF::UpdateWindowHint() {
  static const std::string kNone;
  const std::string* hint = &kNone;
  if (TmExeDM && !TmExeDM->CurrentHint.empty())
    hint = &TmExeDM->CurrentHint;
  else if (!RunPointer().HoveredPartText().empty())
    hint = &RunPointer().HoveredPartText();
  else if (BoardRoot)
    hint = &RootInfo.Of(*BoardRoot);
  if (*hint == Hint) return;
  // Another hint starts its delay afresh.
  Hint = *hint;
  HintStartTime = 0;
  if (HintShown) CancelHint();
  HintRetryTime = MillisecondsOfDay() + kHintPause;
  OnApplicationHint(Hint);
}

void TMainForRunF::HintMessage(TMyHintWindow::TMessage message) {
  if (HintShown && HintWindow.IsHintMsg(message)) {
    HintShown = false;
    if (Popups) Popups->HideHint();
  }
  // The next hint waits for the pointer to rest again.
  HintRetryTime = MillisecondsOfDay() + kHintPause;
}

void TMainForRunF::HintTick() {
  const int now = MillisecondsOfDay();
  if (HintShown) {
    if (MillisecondsBetween(now, HintShownTime) >= kHintHidePause) CancelHint();
    return;
  }
  if (Hint.empty() || !ShowHints || MillisecondsBetween(now, HintRetryTime) < 0) return;
  const TRect rect = HintWindow.CalcHintRect(kHintWrapWidth, Hint);
  if (rect.IsEmpty()) {
    HintRetryTime = now + kHintPause;
    return;
  }
  HintShown = true;
  HintShownTime = now;
  if (Popups) Popups->ShowHint(rect, HintWindow.Layout, HintFontSize);
  HintWindow.Paint();
}

void TMainForRunF::CancelHint() {
  if (HintShown && Popups) Popups->HideHint();
  HintShown = false;
  HintCursorPos.x = -1000;
  HintRetryTime = MillisecondsOfDay() + kHintPause;
}
