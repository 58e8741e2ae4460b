#include "platform/qt/WindowFrame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <optional>

#include "core/Placement.h"
#include "platform/qt/X11FrameExtents.h"
#include "platform/qt/X11Screen.h"

namespace {

// The frame the program's windows were last seen with; unset until a window
// was framed or the window manager was asked.
std::optional<QMargins> gSeenMargins;

TDesktopRect ToDesktop(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
QRect FromDesktop(const TDesktopRect& r) { return {r.left, r.top, r.Width(), r.Height()}; }

bool Framed(const QWidget& window) {
  const Qt::WindowType type = window.windowType();
  if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool) return false;
  const Qt::WindowFlags flags = window.windowFlags();
  return !flags.testFlag(Qt::FramelessWindowHint) && !flags.testFlag(Qt::X11BypassWindowManagerHint);
}

QMargins AskWindowManager(const QWidget& window) {
  xcb_connection_t* x11 = X11Connection();
  if (!x11) return {};
  // A stand-in of the same kind that never shows: the window itself may not
  // have its native window yet, nor its final flags.
  QWidget standIn(nullptr, window.windowFlags());
  TX11FrameExtents extents;
  if (!RequestX11FrameExtents(x11, static_cast<std::uint32_t>(standIn.winId()), extents)) return {};
  return {extents.left, extents.top, extents.right, extents.bottom};
}

}  // namespace

QMargins ExpectedFrameMargins(const QWidget& window) {
  if (!window.isWindow() || !Framed(window)) return {};
  // Qt learns a shown window's frame from the window manager a moment after
  // the window is exposed; until then its margins read as none, and a window
  // kept inside the screen by them would leave its frame's edge outside.
  if (const QWindow* handle = window.windowHandle(); handle && handle->isExposed()) {
    const QMargins margins = handle->frameMargins();
    if (!margins.isNull()) return margins;
  }
  if (!gSeenMargins) gSeenMargins = AskWindowManager(window);
  return *gSeenMargins;
}

void NoteFrameMargins(const QWindow& window) {
  if (!window.isExposed()) return;
  const QMargins margins = window.frameMargins();
  if (!margins.isNull()) gSeenMargins = margins;
}

QRect ExpectedFrameGeometry(const QWidget& window) {
  return window.geometry().marginsAdded(ExpectedFrameMargins(window));
}

void SetFrameGeometry(QWidget& window, const QRect& frame) {
  window.setGeometry(frame.marginsRemoved(ExpectedFrameMargins(window)));
  KeepOnScreen(window);
}

void MoveFrameTo(QWidget& window, QPoint topLeft) {
  SetFrameGeometry(window, QRect(topLeft, ExpectedFrameGeometry(window).size()));
}

bool KeptOnScreen(const QWidget& window) {
  return window.isWindow() && Framed(window) && !window.testAttribute(Qt::WA_DontShowOnScreen) &&
         !(window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

void KeepOnScreen(QWidget& window) {
  if (!KeptOnScreen(window)) return;
  const QMargins margins = ExpectedFrameMargins(window);
  const QRect frame = window.geometry().marginsAdded(margins);
  const QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (!screen) screen = window.screen();
  if (!screen) return;
  const QSize minimum = window.minimumSize().grownBy(margins);
  const QRect inside = FromDesktop(
      FrameInsideWorkArea(ToDesktop(frame), minimum.width(), minimum.height(), ToDesktop(screen->availableGeometry())));
  if (inside != frame) window.setGeometry(inside.marginsRemoved(margins));
}
