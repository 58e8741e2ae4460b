#pragma once

#include <QTimer>
#include <QWidget>

#include "script/PrintF.h"

class QComboBox;
class QPlainTextEdit;
class QToolButton;
class TMainForRunF;

// The message window on the screen: a stay-on-top window over the message
// window's object (`TPrintF`), with its buttons, speed box and memo. The
// object's timer ticks here; a click on a memo line selects the part it names.
class TMessageWindowView final : public QWidget, public TPrintFView {
 public:
  TMessageWindowView(TPrintF& print, TMainForRunF& main);
  ~TMessageWindowView() override;

  bool IsVisible() const override { return isVisible(); }
  void ShowWindow(bool giveBack) override;
  bool MouseButtonHeld() const override;
  void Changed() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FollowCaretLine();
  void ApplySpeed();

  TPrintF& Print;
  TMainForRunF& Main;
  QPlainTextEdit* Memo = nullptr;
  QComboBox* Speed = nullptr;
  QToolButton* Pause = nullptr;
  QTimer Timer;
  std::size_t ShownLines = 0;
};
