#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

#include "platform/Desktop.h"

class QWidget;

// Runs a pop-up's mouse check (PopupMouseCheck.h) every 100 ms while the
// window is shown and enabled: check gets the pointer, read from the
// desktop, and the window's frame in screen pixels, and answers whether the
// window is to close; close then ends it. Where the desktop tells no global
// pointer position (Wayland) the window closes when it loses the focus
// instead.
class TPopupMouseCheckTimer : public QObject {
 public:
  using TCheck = std::function<bool(TDesktopPoint cursor, const TDesktopRect& frame)>;
  TPopupMouseCheckTimer(QWidget& window, TCheck check, std::function<void()> close);

  void Start();
  void Stop();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Tick();

  QWidget& window_;
  TCheck check_;
  std::function<void()> close_;
  QTimer timer_;
  bool running_ = false;
};
