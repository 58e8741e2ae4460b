#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

// A window destroyed from outside the program (`xdotool windowclose`, a
// window manager that destroys instead of asking) sends no close request:
// Qt keeps the widget and the program would run on with no window. The watch
// sees the X server's notice that the window is gone, brings the window back
// and closes it the way a close request does, so that the board ends by its
// usual path (asking or saving first when it changed, staying on a Cancel).
class TClosedWindowWatch : public QAbstractNativeEventFilter {
 public:
  explicit TClosedWindowWatch(QWidget& window);
  // Installs itself with the application for its lifetime.
  ~TClosedWindowWatch() override;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  QPointer<QWidget> Window;
};
