#include "platform/qt/ClosedWindowWatch.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

void CloseDestroyedWindow(QWidget& window) {
  const bool shown = window.isVisible();
  // Qt would go on drawing into the dead window and never show this one
  // again; letting it go also hides the widget, which ends a modal loop.
  if (QWindow* handle = window.windowHandle()) handle->destroy();
  if (!shown) return;
  // The window comes back as a new one before its close, so that what the
  // close asks (a question, a Cancel that keeps it) can be seen.
  window.hide();
  window.show();
  RequestWindowClose(window);
}

}  // namespace

void RequestWindowClose(QWidget& window) {
  const QWindow* handle = window.windowHandle();
  if (!handle || handle->handle()) {
    window.close();
    return;
  }
  QCloseEvent request;
  QCoreApplication::sendEvent(&window, &request);
}

TClosedWindowWatch::TClosedWindowWatch() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->installNativeEventFilter(this);
}

TClosedWindowWatch::~TClosedWindowWatch() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool TClosedWindowWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t" || !message) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7F) != XCB_DESTROY_NOTIFY) return false;
  const auto gone = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // A window whose native one Qt let go itself has another id, or none.
    if (!window->testAttribute(Qt::WA_WState_Created) || window->internalWinId() != gone) continue;
    // Outside the handling of this event.
    QTimer::singleShot(0, window, [window = QPointer<QWidget>(window)] {
      if (window) CloseDestroyedWindow(*window);
    });
    break;
  }
  return false;
}
