/*
 * Runs pending events while only one window may react. ProcessEventsOfWindow installs a
 * TOneWindowFilter on the application, lets Qt process what is queued, and the filter's destructor
 * removes it when the function returns. The filter lets painting, resizing and other kinds through
 * everywhere. It drops the refused kinds unless they go to the served window or something inside
 * it.
 */
#include "platform/qt/OneWindowEvents.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QWidget>
#include <QWindow>

namespace {

// What another window must not be given while one window is served: what
// would run a handler of the board's (input, a close, a timer, a socket).
bool Refused(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TabletEnterProximity:
    case QEvent::TabletLeaveProximity:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::NativeGesture:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::Close:
    case QEvent::Timer:
    case QEvent::SockAct:
      return true;
    default:
      return false;
  }
}

class TOneWindowFilter final : public QObject {
 public:
  explicit TOneWindowFilter(QWidget& window) : Window(window) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~TOneWindowFilter() override { QCoreApplication::instance()->removeEventFilter(this); }
  TOneWindowFilter(const TOneWindowFilter&) = delete;
  TOneWindowFilter& operator=(const TOneWindowFilter&) = delete;

 protected:
  // Returning true discards the event, so input or a timer meant for another window is lost, not
  // kept for later.
  bool eventFilter(QObject* receiver, QEvent* event) override { return Refused(event->type()) && !Inside(receiver); }

 private:
  bool Inside(const QObject* receiver) const {
    // The window's own QWindow is checked here; widgets inside it are found by walking up the
    // parents.
    if (receiver && receiver == Window.windowHandle()) return true;
    for (const QObject* o = receiver; o; o = o->parent())
      if (o == &Window) return true;
    return false;
  }

  QWidget& Window;
};

}  // namespace

void ProcessEventsOfWindow(QWidget& window) {
  // The filter's constructor uses the application instance without a check, so there must be one.
  if (!QCoreApplication::instance()) return;
  TOneWindowFilter filter(window);
  // Socket notifiers and timers are excluded here as well. Timer and SockAct events that still
  // arrive for other receivers are dropped by the filter.
  QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
}
