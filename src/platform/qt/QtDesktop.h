#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "platform/Desktop.h"
#include "platform/MouseButtonLatch.h"
#include "platform/qt/ClosedWindowWatch.h"
#include "platform/qt/ScreenKeeper.h"

class QObject;
class QString;
class TProgressView;

// The text a message box shows for a message: its lines broken where the
// message breaks them (carriage returns included).
QString MessageBoxText(const std::string& text);

// The desktop of the program: Qt message boxes, the progress window view,
// Qt's event loop, cursors and screens, non-native file dialogs, the panels'
// registered views (PanelViews.h) and QClipboard. Mouse buttons and screen
// grabs come from the X server where the application runs on X11; elsewhere
// the buttons are the application's own and grabs fail with the reason.
// Other programs' stay-on-top windows are those the X11 window manager lists
// in that state (none elsewhere). A window of the program destroyed from
// outside closes as if asked to (ClosedWindowWatch.h), so that no modal loop
// waits for a window that is gone. Every framed window is kept inside its
// screen's available area (ScreenKeeper.h). It installs itself for its
// lifetime; make it after the QApplication.
class TQtDesktop : public TDesktop {
 public:
  TQtDesktop();
  ~TQtDesktop() override;
  TQtDesktop(const TQtDesktop&) = delete;
  TQtDesktop& operator=(const TQtDesktop&) = delete;

  // The board's main window; until it is set, nothing counts as the main form.
  void SetMainForm(QWidget* form) { mainForm_ = form; }
  // The progress window, made when first needed.
  TProgressView& ProgressView();

  int RunMessageBox(const TMessageBoxRequest& box) override;
  TInputTextAnswer RunInputText(const TInputTextRequest& request) override;
  void ProgressChanged(const TProgressF& form) override;
  void RepaintProgress(const TProgressF& form) override;
  void ProcessEvents() override;
  void ProcessProgressEvents() override;
  bool IsApplicationActive() override;
  TActiveForm ActiveForm() override;
  bool MainFormExists() override;
  bool MainFormDisabled() override;
  bool MainFormMinimized() override;
  void EnableMainForm() override;
  bool ShowMainForm() override;
  TDesktopPoint CursorPos() override;
  int ControlCursor(TControlRef control) override;
  void SetControlCursor(TControlRef control, int cursor) override;
  void SetScreenCursor(int cursor) override;
  bool HasMouseCapture() override;
  void ReleaseMouseCapture() override;
  void SetMouseCapture(TCaptureTarget target, TControlRef control) override;
  TDesktopRect WorkArea() override;
  std::vector<TTopmostWindow> TopmostWindows() override;
  TFileDialogAnswer RunFileDialog(const TFileDialogRequest& request) override;
  int RunPanel(TPanel& panel) override;
  std::vector<std::string> ClipboardFormats() override;
  bool ReadClipboard(const std::string& mimeType, std::string& bytes) override;
  TClipboardPicture ReadClipboardImage(TImg& image) override;
  void WriteClipboard(const TClipboardContent& content) override;
  TMouseButtons MouseButtons() override;
  TScreenGrab GrabScreen(const TDesktopRect& rect, TImg& image) override;
  bool FileIcon(const std::string& path, TImg& image) override;

 private:
  QWidget* ControlWidget(TControlRef control) const;
  QWidget* DialogOwner() const;

  QPointer<QWidget> mainForm_;
  std::unique_ptr<TProgressView> progress_;
  TMouseButtonLatch buttons_;
  std::unique_ptr<QObject> pressWatch_;  // tells buttons_ of the application's presses
  TClosedWindowWatch closedWatch_;
  TScreenKeeper screenKeeper_;
};
