// The main window's hints: the level that filters them, the window's hint
// that follows the pointer, the timer that shows and hides the pop-up hint,
// the hint window's memo, and the font height the hint, part information and
// message windows share.
#include "app/WindowHints.h"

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

TWindowHints::TWindowHints(TMainForRunF& main) : TMainFeature(main) {}

TWindowHints::~TWindowHints() = default;

void TWindowHints::SetHintLevel(int level) {
  Level = level;
  if (TTmExeDM* engine = Main.Engine()) engine->Window().SetHintLevel(level);
  ShowHints = level != 0;
  if (!ShowHints) CancelHint();
}

void TWindowHints::SuppressHints(bool flag) {
  ShowHints = !flag;
  if (flag) CancelHint();
}

void TWindowHints::SetEditorFontSize(int size) {
  FontSize = size < kSmallestFont ? kDefaultFont : size;
  HintEditF().SetEditorFontSize(FontSize);
  if (PrintF) PrintF->SetMemoFontSize(FontSize);
  InfoWindow.MemoFontSize = FontSize + 2;
  InfoWindow.SetText(InfoWindow.Text);
}

void TWindowHints::OnApplicationHint(const std::string& hint) {
  if (InfoWindow.Visible) InfoWindow.SetText(TrimHint(hint));
}

void TWindowHints::UpdateWindowHint() {
  static const std::string kNone;
  const std::string& hint = [this]() -> const std::string& {
    if (TmExeDM && !TmExeDM->ToolBar().CurrentHint.empty()) return TmExeDM->ToolBar().CurrentHint;
    if (!RunPointer().HoveredPartText().empty()) return RunPointer().HoveredPartText();
    if (Main.BoardRoot()) return RootInfo.Of(*Main.BoardRoot());
    return kNone;
  }();
  if (hint == Hint) return;
  // Another hint starts its delay afresh.
  Hint = hint;
  HintStartTime = 0;
  if (HintShown) CancelHint();
  HintRetryTime = MillisecondsOfDay() + kHintPause;
  OnApplicationHint(Hint);
}

void TWindowHints::HintMessage(TMyHintWindow::TMessage message) {
  if (HintShown && HintWindow.IsHintMsg(message)) {
    HintShown = false;
    if (Views) Views->HideHint();
  }
  // The next hint waits for the pointer to rest again.
  HintRetryTime = MillisecondsOfDay() + kHintPause;
}

void TWindowHints::HintTick() {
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
  if (Views) Views->ShowHint(rect, HintWindow.Layout, FontSize);
  HintWindow.Paint();
}

void TWindowHints::CancelHint() {
  if (HintShown && Views) Views->HideHint();
  HintShown = false;
  CursorAtHint.x = -1000;
  HintRetryTime = MillisecondsOfDay() + kHintPause;
}
