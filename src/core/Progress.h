#pragma once

#include <string>

// The progress window: a label, a bar and an optional "中断" button. This class
// holds the window's state and handlers; the installed desktop shows it (a
// thin Qt dialog in the program) and follows every change. One instance lives
// for the whole process (ProgressF()).
class TProgressF {
 public:
  // Fixed layout, client coordinates.
  static constexpr int kClientWidth = 247;
  static constexpr int kClientHeight = 95;
  // Outer window size: the title bar and borders around the client area.
  static constexpr int kFrameWidth = 6;
  static constexpr int kFrameHeight = 31;
  static constexpr int kCancellableHeight = 142;
  static constexpr int kPlainHeight = 120;

  const std::string& Caption() const { return caption_; }
  const std::string& LabelText() const { return labelText_; }
  int BarPosition() const { return barPosition_; }
  bool CancelVisible() const { return cancelVisible_; }
  bool CancelEnabled() const { return cancelEnabled_; }
  bool Visible() const { return visible_; }
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return kClientWidth + kFrameWidth; }
  int Height() const { return height_; }

  void SetCaption(const std::string& caption);
  void SetLabelText(const std::string& text);
  void SetBarPosition(int position);
  void SetCancelVisible(bool visible);
  void SetCancelEnabled(bool enabled);
  void SetHeight(int height);
  void Show();
  void Hide();
  // Paints the window now instead of at the next pump.
  void Repaint();

  // A click on "中断" (or Escape in the window) asks to cancel: the request is
  // the button visible but disabled, seen by the next UpdateProgress.
  void CancelBtnClick();
  bool CancelRequested() const { return visible_ && cancelVisible_ && !cancelEnabled_; }

  // Centres the window in the work area of the board's monitor.
  void FormShow();
  void FormHide() {}

 private:
  void Changed();
  // Sets a field and tells the desktop, when the value is new.
  template <typename T>
  void Change(T& field, const T& value);

  std::string caption_;
  std::string labelText_;
  int barPosition_ = 0;
  bool cancelVisible_ = false;
  bool cancelEnabled_ = false;
  bool visible_ = false;
  int left_ = 0;
  int top_ = 0;
  int height_ = kPlainHeight;
};

TProgressF& ProgressF();
