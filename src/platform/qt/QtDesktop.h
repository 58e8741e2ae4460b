#pragma once

#include <QPointer>
#include <memory>

#include "platform/Desktop.h"

class QWidget;
class TProgressView;

// The desktop of the program: Qt message boxes, the progress window view,
// Qt's event loop, cursors and screens. Other programs' stay-on-top windows
// are not looked up (the list is empty), so boxes open centred on the cursor.
// It installs itself for its lifetime; make it after the QApplication.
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
  std::vector<TTopmostWindow> TopmostWindows() override { return {}; }

 private:
  QWidget* ControlWidget(TControlRef control) const;

  QPointer<QWidget> mainForm_;
  std::unique_ptr<TProgressView> progress_;
};
