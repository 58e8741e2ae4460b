#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "core/Img.h"
#include "platform/Desktop.h"
#include "ui/panels/Panel.h"

// A desktop for tests: records every message box, input dialog, progress
// window change, pump, cursor change and mouse capture, and answers boxes as
// the test says. It installs itself for its lifetime:
//
//   TRecordingDesktop desktop;
//   desktop.Press("いいえ(&N)");
//   EXPECT_FALSE(AskYesNo("..."));
//   ASSERT_EQ(desktop.boxes().size(), 1u);
//   EXPECT_EQ(desktop.boxes()[0].title, "確認");
//
// A box without a queued answer is closed by other means (like the title bar's
// close button): boolean boxes answer false, the others kModalCancel. File
// dialogs and panels without a queued answer are cancelled the same way.
// The clipboard lives in memory; the mouse buttons and the screen's picture
// are what the test sets.
struct TRecordedBox {
  TMessageKind kind;
  std::string title;
  std::string text;
  std::vector<std::string> buttons;  // captions, in order
  bool progressVisible;              // the progress window showed while the box was open
  int timeoutMs = 0;                 // the box would close itself after this long
};

struct TProgressSnapshot {
  bool visible;
  std::string caption;
  std::string label;
  int bar;
  bool cancelVisible;
  bool cancelEnabled;
  int height;
};

class TRecordingDesktop : public TDesktop {
 public:
  TRecordingDesktop();
  ~TRecordingDesktop() override;
  TRecordingDesktop(const TRecordingDesktop&) = delete;
  TRecordingDesktop& operator=(const TRecordingDesktop&) = delete;

  // Answers for the next boxes, in order. Pressing a caption the box does not
  // have fails the test.
  void Press(const std::string& caption);
  void CloseByOtherMeans();
  const std::vector<TRecordedBox>& boxes() const { return boxes_; }
  // Runs while the next box is open (for example to look at the screen state).
  void DuringNextBox(std::function<void()> action);

  // Answers for the next value entries: the typed text and whether OK (true)
  // or Enter/Cancel closed it.
  void AnswerInput(const std::string& value, bool ok);
  const std::vector<TInputTextRequest>& inputs() const { return inputs_; }

  // Answers for the next file dialogs, in order.
  void AnswerFiles(std::vector<std::string> paths, int filterIndex = 1);
  const std::vector<TFileDialogRequest>& fileDialogs() const { return fileDialogs_; }

  // Answers for the next panels, in order: the action edits the panel as its
  // view would and returns the modal result. A panel of another class than
  // the answer expects fails the test.
  template <class Panel>
  void AnswerPanel(std::function<int(Panel&)> action) {
    panelAnswers_.push_back({typeid(Panel), [action](TPanel& panel) { return action(static_cast<Panel&>(panel)); }});
  }
  // Answers no panel has taken yet; forgetting them keeps a panel that never
  // came from answering the next one.
  std::size_t UnusedPanelAnswers() const { return panelAnswers_.size(); }
  void ForgetPanelAnswers() { panelAnswers_.clear(); }
  // The class of every panel run, in order.
  const std::vector<std::type_index>& panels() const { return panels_; }

  // The clipboard: bytes by MIME type and a picture (else the "image/png"
  // bytes decoded); every read and write.
  std::map<std::string, std::string> clipboard;
  std::unique_ptr<TImg> clipboardImage;
  // Set: the clipboard offers a picture that cannot be used, for this reason.
  std::optional<TClipboardPicture> clipboardRefusal;
  std::vector<std::string> clipboardReads;  // the types read ("image" for the picture)
  int clipboardWrites = 0;

  // The buttons the next reading answers; a reading clears pressedSince, as
  // the next reading of a real desktop would.
  TMouseButtons mouseButtons;
  int mouseButtonReadings = 0;

  // The screen's picture (its top-left pixel at screen 0, 0); without one,
  // grabs fail with grabFailure. Every grabbed rectangle.
  std::unique_ptr<TImg> screen;
  std::string grabFailure = "no screen picture in this test";
  std::vector<TDesktopRect> grabs;
  // The icon every file shows (32 x 32); none: files have no icon. Every
  // path asked for.
  std::unique_ptr<TImg> fileIcon;
  std::vector<std::string> iconRequests;

  // Each change of the progress window, as the view saw it.
  const std::vector<TProgressSnapshot>& progressChanges() const { return progress_; }
  int progressShows() const { return progressShows_; }
  int progressRepaints() const { return progressRepaints_; }

  // Pumping runs the actions queued for it (a click arriving, say), then counts.
  void OnNextPump(std::function<void()> action);
  // The action at the first pump at which ready holds.
  void OnPumpOnceReady(std::function<bool()> ready, std::function<void()> action);
  int pumps() const { return pumps_; }
  // Pumps that served the progress window alone; they run no queued action.
  int progressPumps() const { return progressPumps_; }

  // The application and its main form.
  bool active = true;
  TActiveForm activeForm = TActiveForm::Main;
  bool mainFormExists = true;
  bool mainFormDisabled = false;
  bool mainFormMinimized = false;
  bool showMainFormFails = false;
  int mainFormEnables = 0;
  int mainFormShows = 0;

  // Screen, cursor and capture.
  TDesktopPoint cursorPos{500, 400};
  TDesktopRect workArea{0, 0, 1920, 1040};
  std::vector<TTopmostWindow> topmostWindows;
  int screenCursor = kCursorDefault;
  std::vector<int> screenCursors;  // every cursor set, in order
  std::map<TControlRef, int> controlCursors;
  std::optional<TCaptureTarget> capture;
  TControlRef captureControl = nullptr;

  int RunMessageBox(const TMessageBoxRequest& box) override;
  TInputTextAnswer RunInputText(const TInputTextRequest& request) override;
  void ProgressChanged(const TProgressF& form) override;
  void RepaintProgress(const TProgressF& form) override { ++progressRepaints_; }
  void ProcessEvents() override;
  void ProcessProgressEvents() override { ++progressPumps_; }
  bool IsApplicationActive() override { return active; }
  TActiveForm ActiveForm() override { return activeForm; }
  bool MainFormExists() override { return mainFormExists; }
  bool MainFormDisabled() override { return mainFormDisabled; }
  bool MainFormMinimized() override { return mainFormMinimized; }
  void EnableMainForm() override;
  bool ShowMainForm() override;
  TDesktopPoint CursorPos() override { return cursorPos; }
  int ControlCursor(TControlRef control) override;
  void SetControlCursor(TControlRef control, int cursor) override { controlCursors[control] = cursor; }
  void SetScreenCursor(int cursor) override;
  bool HasMouseCapture() override { return capture.has_value(); }
  void ReleaseMouseCapture() override;
  void SetMouseCapture(TCaptureTarget target, TControlRef control) override;
  TDesktopRect WorkArea() override { return workArea; }
  std::vector<TTopmostWindow> TopmostWindows() override { return topmostWindows; }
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
  struct TPanelAnswer {
    std::type_index panelClass;
    std::function<int(TPanel&)> action;
  };

  std::deque<std::optional<std::string>> answers_;
  std::deque<std::function<void()>> duringBox_;
  std::deque<std::pair<std::string, bool>> inputAnswers_;
  std::deque<std::function<void()>> pumpActions_;
  std::deque<TFileDialogAnswer> fileAnswers_;
  std::deque<TPanelAnswer> panelAnswers_;
  std::vector<TFileDialogRequest> fileDialogs_;
  std::vector<std::type_index> panels_;
  std::vector<TRecordedBox> boxes_;
  std::vector<TInputTextRequest> inputs_;
  std::vector<TProgressSnapshot> progress_;
  bool progressVisible_ = false;
  int progressShows_ = 0;
  int progressRepaints_ = 0;
  int pumps_ = 0;
  int progressPumps_ = 0;
};
