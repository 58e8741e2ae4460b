#include "platform/qt/ScreenKeeper.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <algorithm>

#include "platform/qt/WindowFrame.h"
#include "platform/qt/X11Screen.h"

namespace {

// Whether a pointer button is held: a window moved or sized meanwhile is the
// user's doing. The X server is asked, since the window manager holds the
// pointer during a drag of its frame and the program sees no press; where
// it cannot be asked, every such move is taken for the user's.
bool UserDrags() {
  bool left = false, right = false, middle = false;
  xcb_connection_t* x11 = X11Connection();
  if (!x11 || !QueryX11Buttons(x11, left, right, middle)) return true;
  return left || right || middle;
}

}  // namespace

TScreenKeeper::TScreenKeeper() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

TScreenKeeper::~TScreenKeeper() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool TScreenKeeper::eventFilter(QObject* object, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
      // A window coming back from the task bar shows where the user left it.
      if (auto* window = qobject_cast<QWidget*>(object); window && window->isWindow() && !event->spontaneous()) {
        Keep(*window);
        if (KeptOnScreen(*window)) unframed_.emplace_back(window);
      }
      break;
    case QEvent::Move:
    case QEvent::Resize:
      // The window manager's own placement (it may push a window that was
      // placed inside the screen) is kept too; a drag of the user's is not.
      // Before the manager has framed a window, a position it reports may be
      // the window's place inside the frame being made (0, 0): moving the
      // window for it would undo the program's placement, so the window is
      // kept once it is framed instead.
      if (auto* window = qobject_cast<QWidget*>(object);
          window && window->isWindow() && window->isVisible() &&
          (!event->spontaneous() || (!Unframed(*window) && !UserDrags())))
        Keep(*window);
      break;
    case QEvent::Expose:
      if (auto* window = qobject_cast<QWindow*>(object); window && window->isExposed()) Framed(*window);
      break;
    default: break;
  }
  return false;
}

void TScreenKeeper::Keep(QWidget& window) {
  // Keeping a window moves it, which comes back here.
  if (keeping_) return;
  keeping_ = true;
  KeepOnScreen(window);
  keeping_ = false;
}

bool TScreenKeeper::Unframed(const QWidget& window) const {
  return std::any_of(unframed_.begin(), unframed_.end(),
                     [&window](const QPointer<QWidget>& widget) { return widget == &window; });
}

void TScreenKeeper::Framed(QWindow& window) {
  NoteFrameMargins(window);
  const auto framed = std::find_if(unframed_.begin(), unframed_.end(), [&window](const QPointer<QWidget>& widget) {
    return widget && widget->windowHandle() == &window;
  });
  QPointer<QWidget> widget = framed != unframed_.end() ? *framed : nullptr;
  std::erase_if(unframed_, [&window](const QPointer<QWidget>& w) { return !w || w->windowHandle() == &window; });
  if (widget) Keep(*widget);
}
