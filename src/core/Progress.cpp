#include "core/Progress.h"

#include "platform/Desktop.h"

void TProgressF::Changed() { CurrentDesktop().ProgressChanged(*this); }

void TProgressF::SetCaption(const std::string& caption) {
  if (caption_ == caption) return;
  caption_ = caption;
  Changed();
}

void TProgressF::SetLabelText(const std::string& text) {
  if (labelText_ == text) return;
  labelText_ = text;
  Changed();
}

void TProgressF::SetBarPosition(int position) {
  if (barPosition_ == position) return;
  barPosition_ = position;
  Changed();
}

void TProgressF::SetCancelVisible(bool visible) {
  if (cancelVisible_ == visible) return;
  cancelVisible_ = visible;
  Changed();
}

void TProgressF::SetCancelEnabled(bool enabled) {
  if (cancelEnabled_ == enabled) return;
  cancelEnabled_ = enabled;
  Changed();
}

void TProgressF::SetHeight(int height) {
  if (height_ == height) return;
  height_ = height;
  Changed();
}

void TProgressF::Show() {
  if (visible_) return;
  visible_ = true;
  FormShow();
  Changed();
}

void TProgressF::Hide() {
  if (!visible_) return;
  visible_ = false;
  FormHide();
  Changed();
}

void TProgressF::Repaint() { CurrentDesktop().RepaintProgress(*this); }

void TProgressF::CancelBtnClick() { SetCancelEnabled(false); }

void TProgressF::FormShow() {
  const TDesktopRect work = CurrentDesktop().WorkArea();
  // Integer division truncates toward zero, as the placement always did.
  left_ = (work.left + work.right) / 2 - Width() / 2;
  top_ = (work.top + work.bottom) / 2 - height_ / 2;
}

TProgressF& ProgressF() {
  static TProgressF form;
  return form;
}
