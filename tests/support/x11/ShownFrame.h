#pragma once

#include <QApplication>
#include <QRect>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

#include <cstdint>

#include "platform/qt/WindowFrame.h"
#include "platform/qt/X11Screen.h"
#include "support/WaitUntil.h"

// The rectangle the X server shows a window's frame in: the window's
// ancestor that is a child of the root window (the window manager's frame,
// or the window itself when nothing frames it). Empty when the server does
// not answer (the window is gone) or the application does not run on X11.
inline QRect ShownFrame(std::uint32_t window) {
  xcb_connection_t* x11 = X11Connection();
  if (!x11) return {};
  xcb_window_t top = window;
  for (;;) {
    const TXcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x11, xcb_query_tree(x11, top), nullptr));
    if (!tree) return {};
    if (tree->parent == tree->root) break;
    top = tree->parent;
  }
  const TXcbReply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(x11, xcb_get_geometry(x11, top), nullptr));
  if (!g) return {};
  return {g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width};
}

inline QRect ShownFrame(const QWidget& window) { return ShownFrame(static_cast<std::uint32_t>(window.winId())); }

// Waits, serving the events, until the window manager has framed the window
// and shows the frame where the program placed it; shown is the frame as it
// was last seen.
inline bool WaitFramedAsPlaced(QWidget& window, QRect& shown) {
  return WaitUntil([&] {
    QApplication::processEvents();
    const QWindow* handle = window.windowHandle();
    if (!handle || !handle->isExposed() || handle->frameMargins().isNull()) return false;
    shown = ShownFrame(window);
    return shown == ExpectedFrameGeometry(window);
  });
}
