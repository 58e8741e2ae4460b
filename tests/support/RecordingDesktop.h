#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Desktop.h"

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
// close button): boolean boxes answer false, the others kModalCancel.
struct TRecordedBox {
  TMessageKind kind;
  std::string title;
  std::string text;
  std::vector<std::string> buttons;  // captions, in order
  bool progressVisible;              // the progress window showed while the box was open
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

  // Each change of the progress window, as the view saw it.
  const std::vector<TProgressSnapshot>& progressChanges() const { return progress_; }
  int progressShows() const { return progressShows_; }
  int progressRepaints() const { return progressRepaints_; }

  // Pumping runs the actions queued for it (a click arriving, say), then counts.
  void OnNextPump(std::function<void()> action);
  int pumps() const { return pumps_; }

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

 private:
  std::deque<std::optional<std::string>> answers_;
  std::deque<std::function<void()>> duringBox_;
  std::deque<std::pair<std::string, bool>> inputAnswers_;
  std::deque<std::function<void()>> pumpActions_;
  std::vector<TRecordedBox> boxes_;
  std::vector<TInputTextRequest> inputs_;
  std::vector<TProgressSnapshot> progress_;
  bool progressVisible_ = false;
  int progressShows_ = 0;
  int progressRepaints_ = 0;
  int pumps_ = 0;
};
