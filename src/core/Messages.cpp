/*
 * Keeps every message-box, progress, busy-cursor and pump setting in one file-local record,
 * gState, and drives the current desktop from it. Boxes go through RunBox, which counts them,
 * hides a shown progress window while the box is up, and passes on the timeout set by
 * TBoxesCloseThemselves; while a TOneErrorBox lives, errors are collected instead of shown. A
 * progress run starts with a non-empty SetProgressTitle, is fed by UpdateProgress, which shows the
 * window only after a delay, and ends with an empty title, normally through EndProgress. Every
 * pump goes through ProcessMessagesGuarded, whose counter stops re-entry and can also be raised
 * from outside with BlockMessagePump.
 */
#include "core/Messages.h"

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <sched.h>
#include <vector>

#include "core/Clock.h"
#include "core/PartName.h"
#include "core/Progress.h"
#include "platform/Desktop.h"

namespace {

// Which form was active when a progress run began; only Main makes the ending run show the main
// form again.
enum class TRemembered { None, Main, Other };

struct TMessageState {
  std::string progressTitle;  // empty: no progress is running
  bool cancellable = false;
  int startStamp = 0;  // lowest bit forced to 1 while set, so never 0
  int labelStamp = 0;  // 0: the next update repaints at once
  TRemembered rememberedForm = TRemembered::None;
  int restoreCount = 0;
  // Above 0, ProcessMessagesGuarded does nothing; the pump raises it itself while it runs, and
  // BlockMessagePump raises it from outside.
  int pumpGuard = 0;
  // Nesting depth of SetBusyCursor(on); savedCursor is taken only when the depth leaves 0 and is
  // put back when it returns to 0.
  int busyDepth = 0;
  int savedCursor = kCursorDefault;
  // Above 0, the guarded pump serves progress-window events alone.
  int progressOnly = 0;
  int busyLoopStamp = -1;
  // Wraps at 256, which 4 divides, so the every-fourth-call yield keeps its spacing across the
  // wrap.
  std::uint8_t busyLoopCount = 0;
  // Null means the busy loop never yields.
  bool (*runLive)() = nullptr;
  TDesktopControl* modalWindow = nullptr;
  int boxesShown = 0;
  int errorGroupDepth = 0;
  std::vector<std::string> groupedErrors;
  // 0 unless a TBoxesCloseThemselves lives; copied into every box request.
  int boxTimeoutMs = 0;
};

TMessageState gState;

constexpr int kLabelRepaintMs = 200;
constexpr int kShowDelayMs = 1000;
constexpr int kBusyLoopIntervalMs = 10;
const char* const kDefaultProgressText = "しばらくお待ち下さい。";

// Widened to 64 bits so that the magnitude of INT_MIN cannot overflow, then clamped: -2147483648
// gives 2147483647, and -30 gives 30.
int BarValue(int value) {
  const int64_t magnitude = std::llabs(static_cast<int64_t>(value));
  return static_cast<int>(std::min<int64_t>(magnitude, std::numeric_limits<int>::max()));
}

// Shows the progress window again after a box, also when the box threw.
class TProgressHiddenForBox {
 public:
  TProgressHiddenForBox() : wasShown_(IsProgressShown()) {
    if (wasShown_) ProgressF().Hide();
  }
  ~TProgressHiddenForBox() {
    if (wasShown_) ProgressF().Show();
  }
  TProgressHiddenForBox(const TProgressHiddenForBox&) = delete;
  TProgressHiddenForBox& operator=(const TProgressHiddenForBox&) = delete;

 private:
  bool wasShown_;
};

// The count is raised first, so a box that throws is still counted. Pending events are pumped and
// the cursor is reset, because a busy cursor may be showing; the desktop's modal result is
// returned.
int RunBox(TMessageKind kind, const char* title, const std::string& text,
           std::vector<TMessageButton> buttons) {
  ++gState.boxesShown;
  TProgressHiddenForBox hidden;
  ProcessMessagesGuarded();
  TDesktop& desktop = CurrentDesktop();
  desktop.SetScreenCursor(kCursorDefault);
  TMessageBoxRequest request{kind, title, text, std::move(buttons)};
  request.timeoutMs = gState.boxTimeoutMs;
  return desktop.RunMessageBox(request);
}

int RunConfirmation(const std::string& text, std::vector<TMessageButton> buttons) {
  return RunBox(TMessageKind::Confirmation, "確認", text, std::move(buttons));
}

// The label is painted at once at most every 200 ms; between those it waits
// for the next pump.
bool TakeRepaintDue() {
  // With the last stamp at 1000 ms, a call at 1150 gives false; a call at 1201 gives true and
  // moves the stamp to 1201.
  if (gState.labelStamp != 0 && MillisecondsSince(gState.labelStamp) <= kLabelRepaintMs) return false;
  gState.labelStamp = MillisecondsOfDay();
  return true;
}

std::string ProgressText(const std::string& text) {
  return text.empty() ? std::string(kDefaultProgressText) : text;
}

void ShowProgressWindow(int value) {
  TDesktop& desktop = CurrentDesktop();
  TProgressF& form = ProgressF();
  // Cleared so that the next SetProgressTitle takes a fresh start stamp.
  gState.startStamp = 0;
  form.SetCaption(gState.progressTitle);
  if (gState.cancellable) {
    form.SetCancelVisible(true);
    form.SetCancelEnabled(true);
    if (desktop.HasMouseCapture()) {
      desktop.ReleaseMouseCapture();
      desktop.SetScreenCursor(kCursorAppStart);
      desktop.SetMouseCapture(TCaptureTarget::CancelButton, nullptr);
    } else {
      desktop.SetScreenCursor(kCursorAppStart);
    }
    form.SetHeight(TProgressF::kCancellableHeight);
  } else {
    form.SetCancelVisible(false);
    form.SetCancelEnabled(true);
    form.SetHeight(TProgressF::kPlainHeight);
  }
  // The window stays hidden while the main form is minimized, but the capture and bar below are
  // still set.
  if (!(desktop.MainFormExists() && desktop.MainFormMinimized())) form.Show();
  ProcessMessagesGuarded();
  desktop.ReleaseMouseCapture();
  // Capture is set again after the pump: on the Cancel button when the run is cancellable,
  // otherwise on the progress window.
  desktop.SetMouseCapture(
      gState.cancellable ? TCaptureTarget::CancelButton : TCaptureTarget::ProgressWindow, nullptr);
  form.SetBarPosition(BarValue(value));
}

}  // namespace

int MessageBoxesShown() { return gState.boxesShown; }

// While grouped, a text already waiting is dropped; the others keep the order in which they first
// came.
void ShowErrorMessage(const std::string& text) {
  if (gState.errorGroupDepth > 0) {
    auto& texts = gState.groupedErrors;
    if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(text);
    return;
  }
  RunBox(TMessageKind::Error, "エラー", text, {TMessageButton::Ok});
}

TOneErrorBox::TOneErrorBox() { ++gState.errorGroupDepth; }

TOneErrorBox::~TOneErrorBox() {
  // Only the outermost instance shows the box; inner ones just lower the depth.
  if (--gState.errorGroupDepth > 0) return;
  std::vector<std::string> texts = std::move(gState.groupedErrors);
  // A moved-from vector is valid but unspecified; clear makes sure the next group starts empty.
  gState.groupedErrors.clear();
  if (texts.empty()) return;
  std::string text = texts.front();
  // Texts are joined with blank lines: {"A", "B"} becomes "A\r\rB".
  for (std::size_t i = 1; i < texts.size(); ++i) text += "\r\r" + texts[i];
  RunBox(TMessageKind::Error, "エラー", text, {TMessageButton::Ok});
}

bool TOneErrorBox::Failed() const { return !gState.groupedErrors.empty(); }

// Each instance restores the timeout it found, so nested ones put the outer value back.
TBoxesCloseThemselves::TBoxesCloseThemselves(int milliseconds) : Saved(gState.boxTimeoutMs) {
  gState.boxTimeoutMs = milliseconds;
}

TBoxesCloseThemselves::~TBoxesCloseThemselves() { gState.boxTimeoutMs = Saved; }

void ShowInfoMessage(const std::string& text) {
  RunBox(TMessageKind::Information, "情報", text, {TMessageButton::Ok});
}

void ShowWarningMessage(const std::string& text) {
  RunBox(TMessageKind::Warning, "警告", text, {TMessageButton::Ok});
}

// The box's answer is ignored; the result is always true.
bool ShowNoticeMessage(const std::string& text) {
  RunConfirmation(text, {TMessageButton::Ok});
  return true;
}

bool AskYesNo(const std::string& text) {
  return RunConfirmation(text, {TMessageButton::Yes, TMessageButton::No}) == kModalYes;
}

bool AskOkCancel(const std::string& text) {
  return RunConfirmation(text, {TMessageButton::Ok, TMessageButton::Cancel}) == kModalOk;
}

bool AskYesCancel(const std::string& text) {
  return RunConfirmation(text, {TMessageButton::Yes, TMessageButton::Cancel}) == kModalYes;
}

int AskYesNoCancel(const std::string& text) {
  return RunConfirmation(text, {TMessageButton::Yes, TMessageButton::No, TMessageButton::Cancel});
}

// The raw modal result is returned, so callers can tell YesToAll from Yes.
int AskYesNoResult(const std::string& text) {
  return RunConfirmation(text, {TMessageButton::Yes, TMessageButton::No, TMessageButton::YesToAll});
}

// An empty title ends the run: it hides the window, consumes one pending restore by enabling a
// disabled main form, and shows the main form only if the window was up and Main was remembered. A
// non-empty title renames a visible window. In both cases the next label update repaints at once.
void SetProgressTitle(const std::string& title, bool cancellable) {
  TDesktop& desktop = CurrentDesktop();
  TProgressF& form = ProgressF();
  // The OR with 1 keeps a stamp taken at 0 ms from reading as "not set".
  if (gState.startStamp == 0) gState.startStamp = MillisecondsOfDay() | 1;
  gState.progressTitle = title;
  gState.cancellable = cancellable;
  if (title.empty()) {
    bool wasShown = false;
    if (form.Visible()) {
      form.Hide();
      desktop.ReleaseMouseCapture();
      wasShown = true;
    }
    if (gState.restoreCount > 0) {
      --gState.restoreCount;
      if (desktop.MainFormExists() && desktop.MainFormDisabled()) desktop.EnableMainForm();
    }
    // Showing the main form fails while the program closes; nothing to do then.
    if (wasShown && gState.rememberedForm == TRemembered::Main) desktop.ShowMainForm();
    gState.rememberedForm = TRemembered::None;
    gState.startStamp = 0;
  } else {
    // Only the first title of a run records the active form.
    if (gState.rememberedForm == TRemembered::None) {
      switch (desktop.ActiveForm()) {
        case TActiveForm::Main: gState.rememberedForm = TRemembered::Main; break;
        case TActiveForm::Other: gState.rememberedForm = TRemembered::Other; break;
        case TActiveForm::None:
        case TActiveForm::Progress: break;
      }
    }
    if (form.Visible()) form.SetCaption(title);
  }
  gState.labelStamp = 0;
  ProcessMessagesGuarded();
}

bool UpdateProgress(const std::string& text, int value) {
  // Inside a pump, or while the pump is blocked, only the window is updated, and cancel is
  // reported as not requested.
  if (gState.pumpGuard != 0) {
    UpdateProgressNoPump(text, value);
    return false;
  }
  TDesktop& desktop = CurrentDesktop();
  TProgressF& form = ProgressF();
  // Guarded like every other pump here (the guard is 0 at this point), so that
  // a handler run from it cannot pump again underneath.
  if (desktop.MainFormExists() && desktop.MainFormDisabled()) ProcessMessagesGuarded();
  // Without a running progress, only an earlier cancel request is reported.
  if (gState.progressTitle.empty()) return form.CancelRequested();

  const bool due = TakeRepaintDue();
  const std::string shown = ProgressText(text);
  if (form.LabelText() != shown) {
    form.SetLabelText(shown);
    if (due) form.Repaint();
  }
  if (!form.Visible() && desktop.IsApplicationActive()) {
    // With a start at 5000 ms, value 40 at 5600 returns before the bar is set; a negative value
    // shows the window at once.
    if (value >= 0 && MillisecondsSince(gState.startStamp) < kShowDelayMs) return false;
    ShowProgressWindow(value);
  }
  form.SetBarPosition(BarValue(value));
  if (form.CancelVisible() && form.CancelEnabled())
    ProcessMessagesGuarded();
  else if (form.Visible() && due)
    // Its own events only, as often as its text is redrawn: the window
    // manager frames and exposes a shown window a moment later, and
    // unserved it would stay blank until the work ends.
    desktop.ProcessProgressEvents();
  return form.CancelRequested();
}

// Never shows the window or reads the cancel request; the label is set even when it has not
// changed.
void UpdateProgressNoPump(const std::string& text, int value) {
  TProgressF& form = ProgressF();
  const bool due = TakeRepaintDue();
  form.SetBarPosition(BarValue(value));
  form.SetLabelText(ProgressText(text));
  if (due) form.Repaint();
}

// With restoreCount at 0, true raises it to 1, and the empty title below consumes it at once,
// enabling a disabled main form and showing it if the window was up. False drops any pending
// restore.
void EndProgress(bool reshowMain) {
  if (!reshowMain) {
    gState.restoreCount = 0;
    gState.rememberedForm = TRemembered::None;
  } else if (gState.restoreCount == 0) {
    gState.restoreCount = 1;
    gState.rememberedForm = TRemembered::Main;
  }
  SetProgressTitle("", false);
}

bool IsProgressShown() { return ProgressF().Visible() && !gState.progressTitle.empty(); }

bool IsProgressActive() { return !gState.progressTitle.empty(); }

int ProgressRestoreCount() { return gState.restoreCount; }

void ResetProgressRestoreCount() { gState.restoreCount = 0; }

// Only the first "on" saves the cursor. A cancellable running progress keeps capture on its Cancel
// button; otherwise the control takes capture with an hourglass. Only the last "off" restores the
// cursor and releases capture.
void SetBusyCursor(TDesktopControl* control, bool on) {
  TDesktop& desktop = CurrentDesktop();
  if (on) {
    if (gState.busyDepth == 0) gState.savedCursor = desktop.ControlCursor(control);
    const TProgressF& form = ProgressF();
    desktop.ReleaseMouseCapture();
    if (!gState.progressTitle.empty() && form.CancelEnabled() && form.CancelVisible()) {
      desktop.SetControlCursor(control, kCursorAppStart);
      desktop.SetScreenCursor(kCursorAppStart);
      desktop.SetMouseCapture(TCaptureTarget::CancelButton, nullptr);
    } else {
      desktop.SetControlCursor(control, kCursorHourGlass);
      desktop.SetScreenCursor(kCursorHourGlass);
      desktop.SetMouseCapture(TCaptureTarget::Control, control);
    }
    ++gState.busyDepth;
    return;
  }
  // An unbalanced "off" is harmless: the depth stays at 0 and nothing changes.
  if (gState.busyDepth == 0) return;
  if (--gState.busyDepth == 0) {
    desktop.ReleaseMouseCapture();
    desktop.SetControlCursor(control, gState.savedCursor);
    desktop.SetScreenCursor(gState.savedCursor);
  }
}

// TLower lowers the guard even when the pump throws; it checks for above 0 because
// ResetMessagePumpGuard may have zeroed the guard meanwhile.
void ProcessMessagesGuarded() {
  if (gState.pumpGuard > 0) return;
  ++gState.pumpGuard;
  struct TLower {
    ~TLower() {
      if (gState.pumpGuard > 0) --gState.pumpGuard;
    }
  } lower;
  if (gState.progressOnly > 0)
    CurrentDesktop().ProcessProgressEvents();
  else
    CurrentDesktop().ProcessEvents();
}

TProgressOnlyPump::TProgressOnlyPump() { ++gState.progressOnly; }

TProgressOnlyPump::~TProgressOnlyPump() { --gState.progressOnly; }

void BlockMessagePump() { ++gState.pumpGuard; }

// Never goes below 0; returns the depth still held.
int UnblockMessagePump() {
  if (gState.pumpGuard > 0) --gState.pumpGuard;
  return gState.pumpGuard;
}

void ResetMessagePumpGuard() { gState.pumpGuard = 0; }

int MessagePumpGuardCount() { return gState.pumpGuard; }

void PumpDuringBusyLoop() {
  const int now = MillisecondsOfDay();
  // Unsigned, so that a clock that went back counts as a long time.
  if (static_cast<unsigned>(MillisecondsBetween(now, gState.busyLoopStamp)) <
      static_cast<unsigned>(kBusyLoopIntervalMs))
    return;
  gState.busyLoopStamp = now;
  if (CurrentDesktop().ActiveForm() == TActiveForm::Main) ProcessMessagesGuarded();
  // The count rises on each call that passes the interval, and runLive is tested only on counts 0,
  // 4, 8 and so on.
  if (gState.busyLoopCount++ % 4 == 0 && gState.runLive && gState.runLive()) sched_yield();
}

// A PumpDuringBusyLoop call within 10 ms of this does nothing.
void NoteEventLoopTurn() { gState.busyLoopStamp = MillisecondsOfDay(); }

void SetBusyLoopYieldTest(bool (*runLive)()) { gState.runLive = runLive; }

// TRestore puts the outer window back even when runModal throws.
int ShowModalTracked(TDesktopControl* window, const std::function<int()>& runModal) {
  struct TRestore {
    TDesktopControl* previous;
    ~TRestore() { gState.modalWindow = previous; }
  } restore{gState.modalWindow};
  gState.modalWindow = window;
  return runModal();
}

TDesktopControl* CurrentModalWindow() { return gState.modalWindow; }

std::string InputTextPrompt(int kind) {
  switch (kind) {
    case kInputPageName: return "新しいﾍﾟｰｼﾞ名を入力してOKﾎﾞﾀﾝを押して下さい。";
    case kInputPartName: return "新しい部品名を入力してOKﾎﾞﾀﾝを押して下さい。";
    case kInputRename: return "名前を変更または確認してOKﾎﾞﾀﾝを押して下さい。";
    default: return "新しい値を入力してOKﾎﾞﾀﾝを押して下さい。";
  }
}

// Part names are sanitized whether or not the entry was confirmed. For other kinds except rename,
// the typed value comes back unmarked either way.
std::string InputTextDialog(const std::string& caption, const std::string& initialValue, int kind) {
  const TInputTextAnswer answer =
      CurrentDesktop().RunInputText({caption, InputTextPrompt(kind), initialValue});
  if (kind == kInputPartName) return SanitizePartName(answer.value, true);
  if (kind == kInputRename && !answer.accepted) return "\r" + answer.value;
  return answer.value;
}
