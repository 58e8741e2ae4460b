#pragma once

#include <QAbstractNativeEventFilter>

class QWidget;

// Closes a top-level window as its title bar's close button does. Once a
// close was accepted, Qt lets the window's native window go and takes a
// later close() for done; the window's close handling (which may end the
// program) then runs all the same.
void RequestWindowClose(QWidget& window);

// A window of the program destroyed from outside (`xdotool windowclose`, a
// window manager that destroys a window that does not answer) sends no close
// request: Qt keeps the widget as shown, and a modal loop waiting for it
// would wait for ever, with every other window blocked. The watch sees the
// X server's notice that the window is gone, brings a shown window back as
// a new one and closes it the way a close request does, so that it ends by
// its usual path (a modal panel's loop ends; the board asks or saves first
// and may stay on a Cancel). A hidden window only forgets the dead one.
class TClosedWindowWatch : public QAbstractNativeEventFilter {
 public:
  // Installs itself with the application for its lifetime.
  TClosedWindowWatch();
  ~TClosedWindowWatch() override;
  TClosedWindowWatch(const TClosedWindowWatch&) = delete;
  TClosedWindowWatch& operator=(const TClosedWindowWatch&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
};
