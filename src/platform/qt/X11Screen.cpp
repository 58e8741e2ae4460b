/*
 * Finds the first screen of the X server Qt shows its windows on, asks that server which pointer
 * buttons are held, and grabs screen pixels into an image. GrabX11Screen sizes the image to the
 * rect and paints it black. A reply-only TX11ScreenReader then reads the part of the rect that
 * lies on the screen, and each of those rows is converted from the server's layout to ARGB at its
 * place in the image, so pixels off the screen stay black.
 */
#include "platform/qt/X11Screen.h"

#include <xcb/xcb.h>

#include <QGuiApplication>

#include "core/DecodedImage.h"
#include "core/Img.h"
#include "platform/qt/QtPictures.h"
#include "platform/qt/X11ScreenReader.h"

xcb_screen_t* FirstX11Screen(xcb_connection_t* connection) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  return setup ? xcb_setup_roots_iterator(setup).data : nullptr;
}

xcb_connection_t* X11Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

std::string NoX11ScreenReason() {
  const QString session = qGuiApp ? QGuiApplication::platformName() : QString();
  return "このデスクトップ (" + session.toStdString() +
         ") では画面を取り込めません。画面の取り込みは X11 のセッションでのみ出来ます。";
}

bool QueryX11Buttons(xcb_connection_t* connection, bool& left, bool& right, bool& middle) {
  const xcb_screen_t* screen = FirstX11Screen(connection);
  if (!screen) return false;
  const TXcbReply<xcb_query_pointer_reply_t> reply(
      xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr));
  if (!reply) return false;
  // X numbers the left, middle and right buttons 1, 2 and 3; the mask holds those down when the
  // server answered.
  left = reply->mask & XCB_BUTTON_MASK_1;
  middle = reply->mask & XCB_BUTTON_MASK_2;
  right = reply->mask & XCB_BUTTON_MASK_3;
  return true;
}

TScreenGrab GrabX11Screen(xcb_connection_t* connection, const TDesktopRect& rect, TImg& image) {
  // One picture does not pay for setting up shared memory.
  TX11ScreenReader reader(connection, TX11ScreenReader::TTransfer::Reply);
  // Widened to 64 bits so that a rect spanning nearly the whole int range cannot overflow before
  // the size check.
  const int64_t grabWidth = int64_t{rect.right} - rect.left;
  const int64_t grabHeight = int64_t{rect.bottom} - rect.top;
  if (!IsSanePictureSize(grabWidth, grabHeight) ||
      !SizePicture(image, static_cast<int>(grabWidth), static_cast<int>(grabHeight)))
    return {false, "取り込む範囲 (" + std::to_string(grabWidth) + " x " + std::to_string(grabHeight) +
                       ") の画像を用意できません。"};
  // Painted before reading, so what the reader leaves out (off the screen, or all of it when
  // onScreen is empty) stays opaque black.
  image.Fill(0xFF000000);
  TDesktopRect onScreen;
  TX11Rows rows;
  const TScreenGrab grab = reader.Read(rect, onScreen, rows);
  if (!grab.ok) return grab;
  // Rows count from onScreen.top and the image from rect.top: for rect (-100, -50, ...) and
  // onScreen (0, 0, ...), row 0 lands at image row 50, column 100.
  for (int y = onScreen.top; y < onScreen.bottom; ++y)
    LayoutRowToArgb(rows.data + int64_t{y - onScreen.top} * rows.stride, onScreen.Width(), rows.layout,
                    image.Pixels + int64_t{y - rect.top} * image.Width + (onScreen.left - rect.left));
  return {true, {}};
}
