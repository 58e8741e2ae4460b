#pragma once

#include <functional>
#include <string>

#include "platform/ModalResult.h"

// Program-wide message boxes, progress reporting and the guarded message pump.
// Everything runs on the user-interface thread; the desktop behind it is the
// one installed in the platform layer (a recording one in tests, none at all
// when no window system runs).

struct TDesktopControl;

void ShowErrorMessage(const std::string& text);

// While one lives, error messages are kept and shown together in one box
// when the outermost one ends (a text said twice is shown once): one failure
// of one operation gives one message, whatever each part of it had to say.
class TOneErrorBox {
 public:
  TOneErrorBox();
  ~TOneErrorBox();
  TOneErrorBox(const TOneErrorBox&) = delete;
  TOneErrorBox& operator=(const TOneErrorBox&) = delete;
  // True when an error message is waiting to be shown.
  bool Failed() const;
};

// While one lives, every box closes itself after the time given when nobody
// answers it (as Cancel, or OK where that is its only button): the end of the
// desktop session must not wait for a click that may never come.
class TBoxesCloseThemselves {
 public:
  explicit TBoxesCloseThemselves(int milliseconds);
  ~TBoxesCloseThemselves();
  TBoxesCloseThemselves(const TBoxesCloseThemselves&) = delete;
  TBoxesCloseThemselves& operator=(const TBoxesCloseThemselves&) = delete;

 private:
  int Saved;
};
void ShowInfoMessage(const std::string& text);
void ShowWarningMessage(const std::string& text);
bool ShowNoticeMessage(const std::string& text);
bool AskYesNo(const std::string& text);
bool AskOkCancel(const std::string& text);
bool AskYesCancel(const std::string& text);
int AskYesNoCancel(const std::string& text);
int AskYesNoResult(const std::string& text);
// How many message boxes the program has shown: a caller that reports a
// failure only where the code below it has not compares it before and after.
int MessageBoxesShown();

void SetProgressTitle(const std::string& title, bool cancellable);
// Answers whether the user asked to cancel.
bool UpdateProgress(const std::string& text, int value);
void UpdateProgressNoPump(const std::string& text, int value);
void EndProgress(bool reshowMain);
bool IsProgressShown();
bool IsProgressActive();

// Set by EndProgress(true) so that the ending progress enables the main form
// again; the main loop and timers skip their work while it is not 0, and the
// main loop and the input reset clear it.
int ProgressRestoreCount();
void ResetProgressRestoreCount();

// Nested busy cursor with mouse capture; a null control is the main form.
void SetBusyCursor(TDesktopControl* control, bool on);

void ProcessMessagesGuarded();
void BlockMessagePump();
int UnblockMessagePump();
void ResetMessagePumpGuard();
// Called in every pass of long loops and of the run engine's steps: at most
// once every 10 ms it pumps messages while the main window is the active
// form and, every fourth time while a board run is live, gives up the rest
// of the time slice. Sound is fed by the sound modules' own timers, not
// here; a paint blocks the pump, so that nothing runs between its halves.
void PumpDuringBusyLoop();
// The event loop has just handed over an event, having pumped what waited:
// the work the event starts is a busy loop from now on, so that a short one
// (a pen's move and its paint) neither pumps nor gives up its time slice.
void NoteEventLoopTurn();
// The test whether a board run is live (none: never).
void SetBusyLoopYieldTest(bool (*runLive)());
int MessagePumpGuardCount();

// While one lives (a save), the guarded pump serves the progress window
// alone: its paint and its Cancel button. No input, timer or other window's
// handler runs until it ends.
class TProgressOnlyPump {
 public:
  TProgressOnlyPump();
  ~TProgressOnlyPump();
  TProgressOnlyPump(const TProgressOnlyPump&) = delete;
  TProgressOnlyPump& operator=(const TProgressOnlyPump&) = delete;
};

// Holds the message pump blocked for its lifetime, so that every way out of
// the blocked work unblocks it again.
class TMessagePumpBlock {
 public:
  TMessagePumpBlock() { BlockMessagePump(); }
  ~TMessagePumpBlock() { UnblockMessagePump(); }
  TMessagePumpBlock(const TMessagePumpBlock&) = delete;
  TMessagePumpBlock& operator=(const TMessagePumpBlock&) = delete;
};

// Runs a modal form (runModal answers its modal result) with its window as the
// current modal window; nested forms put the outer one back afterwards.
int ShowModalTracked(TDesktopControl* window, const std::function<int()>& runModal);
TDesktopControl* CurrentModalWindow();

// Input kinds of InputTextDialog.
enum : int {
  kInputPageName = 0,
  kInputPartName = 1,
  kInputRename = 2,
};
// One-line value entry at the mouse cursor. After a rename (kind 2) that was not
// confirmed with OK the answer starts with a carriage return, so that callers
// tell it from an unchanged name.
std::string InputTextDialog(const std::string& caption, const std::string& initialValue, int kind);
std::string InputTextPrompt(int kind);
