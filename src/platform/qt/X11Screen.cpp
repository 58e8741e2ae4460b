#include "platform/qt/X11Screen.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "core/DecodedImage.h"
#include "core/Img.h"
#include "platform/qt/QtPictures.h"

namespace {

const xcb_visualtype_t* RootVisual(const xcb_screen_t& screen) {
  for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem; xcb_depth_next(&depths))
    for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
      if (visuals.data->visual_id == screen.root_visual) return visuals.data;
  return nullptr;
}

// The screen keeps each pixel in 32 bits, 0x??RRGGBB in the machine's order.
bool HasReadableFormat(xcb_connection_t* connection, const xcb_screen_t& screen) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  bool fourBytes = false;
  for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
    if (formats.data->depth == screen.root_depth) fourBytes = formats.data->bits_per_pixel == 32;
  const xcb_visualtype_t* visual = RootVisual(screen);
  return fourBytes && visual && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
         visual->blue_mask == 0xFF;
}

}  // namespace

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
  left = reply->mask & XCB_BUTTON_MASK_1;
  middle = reply->mask & XCB_BUTTON_MASK_2;
  right = reply->mask & XCB_BUTTON_MASK_3;
  return true;
}

TScreenGrab GrabX11Screen(xcb_connection_t* connection, const TDesktopRect& rect, TImg& image) {
  xcb_screen_t* screen = FirstX11Screen(connection);
  if (!screen) return {false, "画面の情報を X サーバーから得られません。"};
  if (!HasReadableFormat(connection, *screen))
    return {false, "この画面の色の形式 (" + std::to_string(screen->root_depth) + " ビット) からは取り込めません。"};
  const int64_t grabWidth = int64_t{rect.right} - rect.left;
  const int64_t grabHeight = int64_t{rect.bottom} - rect.top;
  if (!IsSanePictureSize(grabWidth, grabHeight) ||
      !SizePicture(image, static_cast<int>(grabWidth), static_cast<int>(grabHeight)))
    return {false, "取り込む範囲 (" + std::to_string(grabWidth) + " x " + std::to_string(grabHeight) +
                       ") の画像を用意できません。"};
  image.Fill(0xFF000000);
  const int left = std::max(rect.left, 0);
  const int top = std::max(rect.top, 0);
  const int right = std::min<int>(rect.right, screen->width_in_pixels);
  const int bottom = std::min<int>(rect.bottom, screen->height_in_pixels);
  if (left >= right || top >= bottom) return {true, {}};
  const int width = right - left;
  const int height = bottom - top;
  xcb_generic_error_t* error = nullptr;
  const TXcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
      connection,
      xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, static_cast<int16_t>(left),
                    static_cast<int16_t>(top), static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                    ~0u),
      &error));
  if (!reply) {
    const int code = error ? error->error_code : 0;
    std::free(error);
    return {false, "画面の取り込みに失敗しました (X エラー " + std::to_string(code) + ")。"};
  }
  const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply.get()));
  const int64_t have = xcb_get_image_data_length(reply.get());
  if (have < int64_t{width} * height * 4) return {false, "画面の取り込みで届いた画素が足りません。"};
  for (int y = 0; y < height; ++y) {
    const uint32_t* from = pixels + int64_t{y} * width;
    uint32_t* to = image.Pixels + int64_t{y + top - rect.top} * image.Width + (left - rect.left);
    for (int x = 0; x < width; ++x) to[x] = from[x] | 0xFF000000u;
  }
  return {true, {}};
}
