#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/ModalResult.h"

class TImg;
class TPanel;  // ui/panels/Panel.h
class TProgressF;

// What the core needs of the desktop: message boxes, the progress window's
// view, the event pump, the main form, cursors, mouse capture, file dialogs,
// modal panels, the clipboard, the mouse buttons and the screen.
// One desktop is installed for the process: the Qt one in the program, a
// recording one in tests, and a null one (no window system) otherwise.

// A window or control of the desktop, opaque to the core (a QWidget in the Qt
// desktop). Null stands for the application's main form where a control is asked.
struct TDesktopControl;
using TControlRef = TDesktopControl*;

// What reading the clipboard's picture found.
enum class TClipboardPicture : std::uint8_t {
  Read,        // the picture, now in the image
  None,        // no picture offered
  Unreadable,  // a picture offered that nothing here decodes (damaged, unknown)
  TooLarge,    // wider or higher than kMaxPictureSide, as its header says
};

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
  // Above 0: the box closes itself after this many milliseconds unanswered.
  int timeoutMs = 0;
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

// An open or save file dialog.
enum class TFileDialogKind { Open, Save };
struct TFileDialogRequest {
  TFileDialogKind kind = TFileDialogKind::Open;
  std::string title;
  // "description|pattern;pattern|description|pattern…" (FileFilter.h).
  std::string filter;
  int filterIndex = 1;           // the filter shown first, from 1
  std::string defaultExtension;  // added to a name typed without one (leading "." optional)
  std::string folder;            // where the dialog opens; empty: the current folder
  std::string fileName;          // the name proposed
  bool multiple = false;         // open: several files may be picked
  bool confirmOverwrite = false; // save: ask before replacing an existing file
};
struct TFileDialogAnswer {
  bool accepted = false;
  std::vector<std::string> paths;  // absolute
  int filterIndex = 1;             // the filter in force when it closed, from 1
};

// Clipboard content by MIME type ("text/plain", "text/rtf", "text/uri-list", …)
// with an optional picture offered in the desktop's image types.
struct TClipboardContent {
  std::vector<std::pair<std::string, std::string>> formats;  // type, bytes
  const TImg* image = nullptr;                                // not owned
};

struct TMouseButtonState {
  bool down = false;          // held now
  bool pressedSince = false;  // pressed since the previous reading
  bool operator==(const TMouseButtonState&) const = default;
};
struct TMouseButtons {
  TMouseButtonState left;
  TMouseButtonState right;
  TMouseButtonState middle;
  bool operator==(const TMouseButtons&) const = default;
};

// A screen grab that failed says why, for the caller to show.
struct TScreenGrab {
  bool ok = false;
  std::string failure;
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

  // Runs a file dialog modally and answers what was picked.
  virtual TFileDialogAnswer RunFileDialog(const TFileDialogRequest& request) = 0;
  // Runs the panel's view modally near the mouse cursor; the view edits the
  // panel and its result is answered. A panel without a view, or closed by
  // other means, answers kModalCancel.
  virtual int RunPanel(TPanel& panel) = 0;

  // The MIME types the clipboard offers now.
  virtual std::vector<std::string> ClipboardFormats() = 0;
  // The clipboard's bytes of one type; false when it does not offer it.
  virtual bool ReadClipboard(const std::string& mimeType, std::string& bytes) = 0;
  // The clipboard's picture into image, or why there is none.
  virtual TClipboardPicture ReadClipboardImage(TImg& image) = 0;
  // Replaces the clipboard's content by every type of content at once.
  virtual void WriteClipboard(const TClipboardContent& content) = 0;

  // The left, right and middle buttons: held now, and pressed since the
  // previous reading (a press the application received, or a button found
  // held that the previous reading found up).
  virtual TMouseButtons MouseButtons() = 0;
  // Copies the screen's pixels inside rect (screen pixels) into image, which
  // takes the rect's size; pixels off every screen are opaque black.
  virtual TScreenGrab GrabScreen(const TDesktopRect& rect, TImg& image) = 0;
  // The icon the desktop shows for the file or folder at path, drawn into
  // image (32 x 32, straight alpha); false when it has none.
  virtual bool FileIcon(const std::string& path, TImg& image) = 0;
};

// The type ClipboardFormats lists while the clipboard holds a picture that
// ReadClipboardImage can read (whichever image types it comes in).
extern const char* const kClipboardImageType;
// Why the null desktop cannot grab the screen.
extern const char* const kNoScreenToGrab;

// The desktop without a window system: boxes, file dialogs and panels answer
// as if closed by other means, the value entry answers its initial text
// unconfirmed, nothing pumps, the application is never active, nothing is
// shown, the clipboard stays empty, no button is down and no screen grabs.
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
  TFileDialogAnswer RunFileDialog(const TFileDialogRequest& request) override;
  int RunPanel(TPanel& panel) override { return kModalCancel; }
  std::vector<std::string> ClipboardFormats() override { return {}; }
  bool ReadClipboard(const std::string& mimeType, std::string& bytes) override { return false; }
  TClipboardPicture ReadClipboardImage(TImg& image) override { return TClipboardPicture::None; }
  void WriteClipboard(const TClipboardContent& content) override {}
  TMouseButtons MouseButtons() override { return {}; }
  TScreenGrab GrabScreen(const TDesktopRect& rect, TImg& image) override {
    return {false, kNoScreenToGrab};
  }
  bool FileIcon(const std::string& path, TImg& image) override { return false; }
};

// The installed desktop; the null desktop while none is installed. The
// installer keeps ownership; installing null goes back to the null desktop.
TDesktop& CurrentDesktop();
void InstallDesktop(TDesktop* desktop);
