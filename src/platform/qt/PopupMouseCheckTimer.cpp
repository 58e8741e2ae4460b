/*
 * Watches a pop-up window and closes it when its check says so. On most platforms a QTimer polls
 * the pointer against the window's expected frame. Under Wayland the timer never starts, and
 * losing activation closes the window instead, but only between Start and Stop. In both cases Stop
 * runs before close_, so close_ is called once per Start.
 */
#include "platform/qt/PopupMouseCheckTimer.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include "platform/PopupMouseCheck.h"
#include "platform/qt/WindowFrame.h"

namespace {

// The platform name alone decides between polling and closing on deactivation.
bool GlobalPointerKnown() { return QGuiApplication::platformName() != QLatin1String("wayland"); }

}  // namespace

TPopupMouseCheckTimer::TPopupMouseCheckTimer(QWidget& window, TCheck check, std::function<void()> close)
    : QObject(&window), window_(window), check_(std::move(check)), close_(std::move(close)) {
  timer_.setInterval(kPopupCheckIntervalMs);
  connect(&timer_, &QTimer::timeout, this, &TPopupMouseCheckTimer::Tick);
  // The filter is installed once, for the object's lifetime; while stopped it passes events on and
  // does nothing.
  window_.installEventFilter(this);
}

void TPopupMouseCheckTimer::Start() {
  running_ = true;
  if (GlobalPointerKnown()) timer_.start();
}

void TPopupMouseCheckTimer::Stop() {
  running_ = false;
  timer_.stop();
}

void TPopupMouseCheckTimer::Tick() {
  if (!window_.isVisible() || !window_.isEnabled()) return;
  const QRect frame = ExpectedFrameGeometry(window_);
  // Width and height become exclusive right and bottom edges: left 10 and width 200 give right
  // 210.
  const TDesktopRect bounds{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
  if (check_(CurrentDesktop().CursorPos(), bounds)) {
    // Stopping first keeps the timer from ticking again while close_ runs.
    Stop();
    close_();
  }
}

bool TPopupMouseCheckTimer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && event->type() == QEvent::WindowDeactivate && running_ && !GlobalPointerKnown()) {
    Stop();
    close_();
  }
  // The event always goes on to the window; the filter only observes it.
  return QObject::eventFilter(watched, event);
}
