#pragma once

#include <string>
#include <vector>

#include "platform/ModalResult.h"

class TProgressF;

// What the core needs of the desktop: message boxes, the progress window's
// view, the event pump, the main form, cursors, mouse capture and the screen.
// One desktop is installed for the process: the Qt one in the program, a
// recording one in tests, and a null one (no window system) otherwise.

// A window or control of the desktop, opaque to the core (a QWidget in the Qt
// desktop). Null stands for the application's main form where a control is asked.
struct TDesktopControl;
using TControlRef = TDesktopControl*;

// Screen cursor ids; the custom cursors of the board use ids from 1000 on.
enum : int {
  kCursorDefault = 0,
  kCursorHourGlass = -11,
  kCursorAppStart = -19,
  kCursorSizeAll = -22,
};

struct TDesktopPoint {
  int x = 0;
  int y = 0;
};

struct TDesktopRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const TDesktopRect&) const = default;
};

enum class TMessageKind { Error, Information, Warning, Confirmation };
enum class TMessageButton { Ok, Yes, No, Cancel, YesToAll };

struct TMessageBoxRequest {
  TMessageKind kind = TMessageKind::Information;
  std::string title;
  std::string text;
  std::vector<TMessageButton> buttons;
};

// The caption shown on a button ("&" marks the access key) and the modal
// result it closes the box with.
const char* MessageButtonCaption(TMessageButton button);
int MessageButtonResult(TMessageButton button);

// The one-line value entry (the input dialog in its value mode).
struct TInputTextRequest {
  std::string caption;
  std::string prompt;
  std::string initialValue;
};
struct TInputTextAnswer {
  std::string value;     // the confirmed text, or the initial one after Cancel
  bool accepted = false;  // the OK button closed it (Enter in the edit does not)
};

// What the active window of the application is.
enum class TActiveForm { None, Main, Progress, Other };

// Who gets the mouse capture.
enum class TCaptureTarget { Control, CancelButton, ProgressWindow };

// Another program's stay-on-top window.
struct TTopmostWindow {
  std::string title;
  TDesktopRect rect;
};

class TDesktop {
 public:
  virtual ~TDesktop() = default;

  // Runs a modal message box near the mouse cursor, on top of other windows,
  // and answers the modal result; closing it by other means answers kModalCancel.
  virtual int RunMessageBox(const TMessageBoxRequest& box) = 0;
  // Runs the value entry at the mouse cursor.
  virtual TInputTextAnswer RunInputText(const TInputTextRequest& request) = 0;

  // The progress window's view follows the form's state (visibility,
  // geometry, caption, label, bar, button); Repaint paints it at once.
  virtual void ProgressChanged(const TProgressF& form) = 0;
  virtual void RepaintProgress(const TProgressF& form) = 0;

  // Delivers every pending event once.
  virtual void ProcessEvents() = 0;
  virtual bool IsApplicationActive() = 0;
  virtual TActiveForm ActiveForm() = 0;

  virtual bool MainFormExists() = 0;
  virtual bool MainFormDisabled() = 0;
  virtual bool MainFormMinimized() = 0;
  // Enables the main form and repaints it.
  virtual void EnableMainForm() = 0;
  // Shows the main form; false when that failed (for example while closing).
  virtual bool ShowMainForm() = 0;

  virtual TDesktopPoint CursorPos() = 0;
  virtual int ControlCursor(TControlRef control) = 0;
  virtual void SetControlCursor(TControlRef control, int cursor) = 0;
  // The cursor shown over the whole application until set back to default.
  virtual void SetScreenCursor(int cursor) = 0;

  virtual bool HasMouseCapture() = 0;
  virtual void ReleaseMouseCapture() = 0;
  virtual void SetMouseCapture(TCaptureTarget target, TControlRef control) = 0;

  // The work area of the monitor that shows the board.
  virtual TDesktopRect WorkArea() = 0;
  // Other programs' visible stay-on-top windows; empty where the session
  // cannot tell.
  virtual std::vector<TTopmostWindow> TopmostWindows() = 0;
};

// The desktop without a window system: boxes answer as if closed by other
// means, the value entry answers its initial text unconfirmed, nothing pumps,
// the application is never active and nothing is shown.
class TNullDesktop : public TDesktop {
 public:
  int RunMessageBox(const TMessageBoxRequest& box) override;
  TInputTextAnswer RunInputText(const TInputTextRequest& request) override;
  void ProgressChanged(const TProgressF& form) override {}
  void RepaintProgress(const TProgressF& form) override {}
  void ProcessEvents() override {}
  bool IsApplicationActive() override { return false; }
  TActiveForm ActiveForm() override { return TActiveForm::None; }
  bool MainFormExists() override { return false; }
  bool MainFormDisabled() override { return false; }
  bool MainFormMinimized() override { return false; }
  void EnableMainForm() override {}
  bool ShowMainForm() override { return false; }
  TDesktopPoint CursorPos() override { return {}; }
  int ControlCursor(TControlRef control) override { return kCursorDefault; }
  void SetControlCursor(TControlRef control, int cursor) override {}
  void SetScreenCursor(int cursor) override {}
  bool HasMouseCapture() override { return false; }
  void ReleaseMouseCapture() override {}
  void SetMouseCapture(TCaptureTarget target, TControlRef control) override {}
  TDesktopRect WorkArea() override { return {0, 0, 1024, 768}; }
  std::vector<TTopmostWindow> TopmostWindows() override { return {}; }
};

// The installed desktop; the null desktop while none is installed. The
// installer keeps ownership; installing null goes back to the null desktop.
TDesktop& CurrentDesktop();
void InstallDesktop(TDesktop* desktop);
