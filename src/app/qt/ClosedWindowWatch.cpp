#include "app/qt/ClosedWindowWatch.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QTimer>
#include <QWindow>

TClosedWindowWatch::TClosedWindowWatch(QWidget& window) : Window(&window) {
  if (QCoreApplication* app = QCoreApplication::instance()) app->installNativeEventFilter(this);
}

TClosedWindowWatch::~TClosedWindowWatch() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool TClosedWindowWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (!Window || eventType != "xcb_generic_event_t" || !message) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7F) != XCB_DESTROY_NOTIFY) return false;
  const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
  if (!Window->testAttribute(Qt::WA_WState_Created) || destroyed->window != static_cast<xcb_window_t>(Window->winId()))
    return false;
  // Outside the handling of this event: the window comes back as a new one
  // (its board may still ask whether to save, and a Cancel keeps it), then
  // the close is requested as the close box requests it.
  QTimer::singleShot(0, Window.data(), [window = Window] {
    if (!window) return;
    if (QWindow* handle = window->windowHandle()) handle->destroy();
    window->hide();
    window->show();
    window->close();
  });
  return false;
}
