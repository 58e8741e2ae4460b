#include "support/RecordingDesktop.h"

#include <gtest/gtest.h>

#include "core/Messages.h"
#include "core/Progress.h"

TRecordingDesktop::TRecordingDesktop() { InstallDesktop(this); }

TRecordingDesktop::~TRecordingDesktop() {
  // The next test starts without a progress or a held pump, as the program does.
  if (IsProgressActive() || ProgressF().Visible()) EndProgress(false);
  ResetMessagePumpGuard();
  ResetProgressRestoreCount();
  InstallDesktop(nullptr);
  EXPECT_TRUE(answers_.empty()) << answers_.size() << " box answers were never used";
  EXPECT_TRUE(inputAnswers_.empty()) << inputAnswers_.size() << " input answers were never used";
}

void TRecordingDesktop::Press(const std::string& caption) { answers_.push_back(caption); }

void TRecordingDesktop::CloseByOtherMeans() { answers_.push_back(std::nullopt); }

void TRecordingDesktop::DuringNextBox(std::function<void()> action) {
  duringBox_.push_back(std::move(action));
}

void TRecordingDesktop::AnswerInput(const std::string& value, bool ok) {
  inputAnswers_.emplace_back(value, ok);
}

void TRecordingDesktop::OnNextPump(std::function<void()> action) {
  pumpActions_.push_back(std::move(action));
}

int TRecordingDesktop::RunMessageBox(const TMessageBoxRequest& box) {
  TRecordedBox record{box.kind, box.title, box.text, {}, progressVisible_};
  for (TMessageButton button : box.buttons) record.buttons.push_back(MessageButtonCaption(button));
  boxes_.push_back(record);
  if (!duringBox_.empty()) {
    auto action = std::move(duringBox_.front());
    duringBox_.pop_front();
    action();
  }
  if (answers_.empty()) return kModalCancel;
  const std::optional<std::string> answer = answers_.front();
  answers_.pop_front();
  if (!answer) return kModalCancel;
  for (TMessageButton button : box.buttons) {
    if (*answer == MessageButtonCaption(button)) return MessageButtonResult(button);
  }
  ADD_FAILURE() << "the box \"" << box.title << "\" has no button \"" << *answer << "\"";
  return kModalCancel;
}

TInputTextAnswer TRecordingDesktop::RunInputText(const TInputTextRequest& request) {
  inputs_.push_back(request);
  if (inputAnswers_.empty()) return {request.initialValue, false};
  auto [value, ok] = inputAnswers_.front();
  inputAnswers_.pop_front();
  return {value, ok};
}

void TRecordingDesktop::ProgressChanged(const TProgressF& form) {
  if (form.Visible() && !progressVisible_) ++progressShows_;
  progressVisible_ = form.Visible();
  progress_.push_back({form.Visible(), form.Caption(), form.LabelText(), form.BarPosition(),
                       form.CancelVisible(), form.CancelEnabled(), form.Height()});
}

void TRecordingDesktop::ProcessEvents() {
  ++pumps_;
  std::deque<std::function<void()>> due;
  due.swap(pumpActions_);
  for (auto& action : due) action();
}

void TRecordingDesktop::EnableMainForm() {
  mainFormDisabled = false;
  ++mainFormEnables;
}

bool TRecordingDesktop::ShowMainForm() {
  ++mainFormShows;
  return !showMainFormFails;
}

int TRecordingDesktop::ControlCursor(TControlRef control) {
  auto found = controlCursors.find(control);
  return found == controlCursors.end() ? kCursorDefault : found->second;
}

void TRecordingDesktop::SetScreenCursor(int cursor) {
  screenCursor = cursor;
  screenCursors.push_back(cursor);
}

void TRecordingDesktop::ReleaseMouseCapture() {
  capture.reset();
  captureControl = nullptr;
}

void TRecordingDesktop::SetMouseCapture(TCaptureTarget target, TControlRef control) {
  capture = target;
  captureControl = control;
}
