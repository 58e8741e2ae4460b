/*
 * A desktop for tests in which each dialog-like call records its request and answers from a queue
 * the test filled, in order, falling back to a cancel answer when that queue is empty. Boxes,
 * value entries, file dialogs and panels each have their own queue. Pump actions wait for
 * ProcessEvents, and the clipboard, screen grabs and file icons are served from pictures the test
 * sets. The object is the installed desktop from construction to destruction, and its destructor
 * fails the test for every queued answer left over.
 */
#include "support/RecordingDesktop.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/DecodedImage.h"
#include "core/Messages.h"
#include "core/Png.h"
#include "core/Progress.h"

namespace {

// A picture put on the clipboard as PNG bytes, decoded as a desktop would.
bool ReadPngPicture(const std::map<std::string, std::string>& clipboard, TImg& image) {
  const auto png = clipboard.find("image/png");
  TDecodedImage decoded;
  if (png == clipboard.end() ||
      !DecodePng(reinterpret_cast<const std::uint8_t*>(png->second.data()), png->second.size(), decoded))
    return false;
  image.ResizeCanvas(decoded.Width, decoded.Height);
  // Resizing can leave no pixels, for example for a 0 x 0 PNG, and that counts as no picture.
  if (!image.HasPixels()) return false;
  std::copy(decoded.Pixels.begin(), decoded.Pixels.end(), image.Pixels);
  return true;
}

}  // namespace

TRecordingDesktop::TRecordingDesktop() { InstallDesktop(this); }

TRecordingDesktop::~TRecordingDesktop() {
  // The next test starts without a progress or a held pump, as the program does.
  if (IsProgressActive() || ProgressF().Visible()) EndProgress(false);
  ResetMessagePumpGuard();
  ResetProgressRestoreCount();
  InstallDesktop(nullptr);
  // A leftover answer means the code showed fewer boxes or dialogs than the test queued answers
  // for.
  EXPECT_TRUE(answers_.empty()) << answers_.size() << " box answers were never used";
  EXPECT_TRUE(inputAnswers_.empty()) << inputAnswers_.size() << " input answers were never used";
  EXPECT_TRUE(fileAnswers_.empty()) << fileAnswers_.size() << " file dialog answers were never used";
  EXPECT_TRUE(panelAnswers_.empty()) << panelAnswers_.size() << " panel answers were never used";
}

void TRecordingDesktop::Press(const std::string& caption) { answers_.push_back(caption); }

// The empty answer makes RunMessageBox return kModalCancel without looking for a button.
void TRecordingDesktop::CloseByOtherMeans() { answers_.push_back(std::nullopt); }

void TRecordingDesktop::DuringNextBox(std::function<void()> action) {
  duringBox_.push_back(std::move(action));
}

void TRecordingDesktop::AnswerInput(const std::string& value, bool ok) {
  inputAnswers_.emplace_back(value, ok);
}

void TRecordingDesktop::AnswerFiles(std::vector<std::string> paths, int filterIndex) {
  fileAnswers_.push_back({true, std::move(paths), filterIndex});
}

void TRecordingDesktop::OnNextPump(std::function<void()> action) {
  pumpActions_.push_back(std::move(action));
}

// When ready is false, the wrapper queues itself again, so ready is checked once per pump. Because
// ProcessEvents swaps the queue out before running it, the new copy waits for the next pump rather
// than looping within this one.
void TRecordingDesktop::OnPumpOnceReady(std::function<bool()> ready, std::function<void()> action) {
  OnNextPump([this, ready, action] {
    if (ready())
      action();
    else
      OnPumpOnceReady(ready, action);
  });
}

int TRecordingDesktop::RunMessageBox(const TMessageBoxRequest& box) {
  // The record, including whether the progress window showed, is stored before the during-box
  // action runs and before any answer is taken. That action runs even when no answer is queued.
  TRecordedBox record{box.kind, box.title, box.text, {}, progressVisible_, box.timeoutMs};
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
  // The answer goes to the first button whose caption matches; an unknown caption still uses up
  // its answer and cancels.
  for (TMessageButton button : box.buttons) {
    if (*answer == MessageButtonCaption(button)) return MessageButtonResult(button);
  }
  ADD_FAILURE() << "the box \"" << box.title << "\" has no button \"" << *answer << "\"";
  return kModalCancel;
}

TInputTextAnswer TRecordingDesktop::RunInputText(const TInputTextRequest& request) {
  inputs_.push_back(request);
  // With no answer, the entry closes unconfirmed but gives back its initial value.
  if (inputAnswers_.empty()) return {request.initialValue, false};
  auto [value, ok] = inputAnswers_.front();
  inputAnswers_.pop_front();
  return {value, ok};
}

void TRecordingDesktop::ProgressChanged(const TProgressF& form) {
  // Only hidden-to-visible changes count as shows: visible, visible, hidden, visible gives 2.
  if (form.Visible() && !progressVisible_) ++progressShows_;
  progressVisible_ = form.Visible();
  progress_.push_back({form.Visible(), form.Caption(), form.LabelText(), form.BarPosition(),
                       form.CancelVisible(), form.CancelEnabled(), form.Height()});
}

void TRecordingDesktop::ProcessEvents() {
  ++pumps_;
  std::deque<std::function<void()>> due;
  // Actions queued while this pump runs, including ones queued by the due actions, wait for the
  // next pump.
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

TFileDialogAnswer TRecordingDesktop::RunFileDialog(const TFileDialogRequest& request) {
  fileDialogs_.push_back(request);
  // With no answer, the dialog is cancelled with no paths and keeps the request's filter index.
  if (fileAnswers_.empty()) return {false, {}, request.filterIndex};
  TFileDialogAnswer answer = std::move(fileAnswers_.front());
  fileAnswers_.pop_front();
  return answer;
}

int TRecordingDesktop::RunPanel(TPanel& panel) {
  // Every panel is recorded, whether or not an answer is queued; an answer of the wrong class is
  // still used up.
  panels_.emplace_back(typeid(panel));
  if (panelAnswers_.empty()) return kModalCancel;
  TPanelAnswer answer = std::move(panelAnswers_.front());
  panelAnswers_.pop_front();
  if (answer.panelClass != typeid(panel)) {
    ADD_FAILURE() << "a panel answer for " << answer.panelClass.name() << " met a panel "
                  << typeid(panel).name();
    return kModalCancel;
  }
  return answer.action(panel);
}

std::vector<std::string> TRecordingDesktop::ClipboardFormats() {
  std::vector<std::string> formats;
  for (const auto& [type, bytes] : clipboard) formats.push_back(type);
  // PNG bytes appear twice: once as "image/png" from the map and once as the picture type. A
  // refusal alone still offers the picture type.
  if (clipboardImage || clipboardRefusal || clipboard.count("image/png")) formats.push_back(kClipboardImageType);
  return formats;
}

bool TRecordingDesktop::ReadClipboard(const std::string& mimeType, std::string& bytes) {
  clipboardReads.push_back(mimeType);
  const auto found = clipboard.find(mimeType);
  if (found == clipboard.end()) return false;
  bytes = found->second;
  return true;
}

TClipboardPicture TRecordingDesktop::ReadClipboardImage(TImg& image) {
  clipboardReads.push_back("image");
  // A refusal wins over both a set picture and PNG bytes.
  if (clipboardRefusal) return *clipboardRefusal;
  if (!clipboardImage) return ReadPngPicture(clipboard, image) ? TClipboardPicture::Read : TClipboardPicture::None;
  if (!clipboardImage->HasPixels()) return TClipboardPicture::None;
  image.ResizeCanvas(clipboardImage->Width, clipboardImage->Height);
  if (!image.HasPixels()) return TClipboardPicture::None;
  // The count comes from the resized image, and the product is taken in 64 bits so large sizes do
  // not overflow int.
  std::copy_n(clipboardImage->Pixels, int64_t{image.Width} * image.Height, image.Pixels);
  return TClipboardPicture::Read;
}

void TRecordingDesktop::WriteClipboard(const TClipboardContent& content) {
  ++clipboardWrites;
  // A write replaces every format, and content without an image clears the picture.
  clipboard.clear();
  clipboard.insert(content.formats.begin(), content.formats.end());
  clipboardImage = content.image ? std::make_unique<TImg>(*content.image) : nullptr;
}

TMouseButtons TRecordingDesktop::MouseButtons() {
  ++mouseButtonReadings;
  const TMouseButtons now = mouseButtons;
  // The buttons are copied before pressedSince is cleared, so this reading still reports it, but a
  // second reading right after sees it false on all three buttons.
  for (TMouseButtonState* state : {&mouseButtons.left, &mouseButtons.right, &mouseButtons.middle})
    state->pressedSince = false;
  return now;
}

bool TRecordingDesktop::FileIcon(const std::string& path, TImg& image) {
  // Every path is recorded, even when no icon is set.
  iconRequests.push_back(path);
  if (!fileIcon || !fileIcon->HasPixels()) return false;
  image.ResizeCanvas(fileIcon->Width, fileIcon->Height);
  if (!image.HasPixels()) return false;
  std::copy_n(fileIcon->Pixels, std::int64_t{image.Width} * image.Height, image.Pixels);
  return true;
}

TScreenGrab TRecordingDesktop::GrabScreen(const TDesktopRect& rect, TImg& image) {
  grabs.push_back(rect);
  if (!screen || !screen->HasPixels()) return {false, grabFailure};
  image.ResizeCanvas(rect.Width(), rect.Height());
  if (!image.HasPixels()) return {false, grabFailure};
  for (int y = 0; y < image.Height; ++y) {
    for (int x = 0; x < image.Width; ++x) {
      const int sx = rect.left + x, sy = rect.top + y;
      // Pixels off the screen picture are opaque black, and the grab still succeeds: a rectangle
      // with left = -2 gets two black columns at its left.
      const bool on = sx >= 0 && sy >= 0 && sx < screen->Width && sy < screen->Height;
      image.Pixels[int64_t{y} * image.Width + x] =
          on ? screen->Pixels[int64_t{sy} * screen->Width + sx] : 0xFF000000u;
    }
  }
  return {true, {}};
}
