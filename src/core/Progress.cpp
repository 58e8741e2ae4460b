/*
 * Holds the progress window's state and tells the current desktop whenever it really changes, so
 * the desktop can redraw it. Every setter goes through Change, which writes the field and notifies
 * only when the value differs. Show and Hide do the same for visibility, and Show places the
 * window before it notifies. ProgressF returns the single static instance.
 */
#include "core/Progress.h"

#include "platform/Desktop.h"

void TProgressF::Changed() { CurrentDesktop().ProgressChanged(*this); }

template <typename T>
void TProgressF::Change(T& field, const T& value) {
  if (field == value) return;
  field = value;
  Changed();
}

void TProgressF::SetCaption(const std::string& caption) { Change(caption_, caption); }
void TProgressF::SetLabelText(const std::string& text) { Change(labelText_, text); }
void TProgressF::SetBarPosition(int position) { Change(barPosition_, position); }
void TProgressF::SetCancelVisible(bool visible) { Change(cancelVisible_, visible); }
void TProgressF::SetCancelEnabled(bool enabled) { Change(cancelEnabled_, enabled); }
void TProgressF::SetHeight(int height) { Change(height_, height); }

// FormShow runs before Changed, so the desktop sees the new Left and Top. A second Show is
// ignored.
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

// The button stays visible but is disabled. That pair is what CancelRequested reads.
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
