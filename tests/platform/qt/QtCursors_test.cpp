/*
 * Checks that CursorForId turns each id from kFirstCursorId up to, but not including, kEndCursorId
 * into a 32×32 bitmap cursor whose hot spot comes from kCursorArt and whose pixels match the
 * picture FindScreenCursor returns. Ids with a standard Qt shape map to that shape, and every
 * other id, or one registered with an empty picture, gets the arrow. The last test shows
 * TQtDesktop putting these cursors on the main form and as the application's override cursor. The
 * tests that read pictures hold a TCursorDM for their whole length.
 */
#include "platform/qt/QtCursors.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/CursorDM.h"
#include "platform/ScreenCursors.h"
#include "platform/qt/QtDesktop.h"

namespace {

TEST(QtCursors, EachCursorIdBecomesItsPictureWithTheTablesHotSpot) {
  TCursorDM module;
  for (int id = kFirstCursorId; id < kEndCursorId; ++id) {
    // kCursorArt starts at kFirstCursorId, so id kFirstCursorId reads entry 0.
    const TCursorArt& art = kCursorArt[id - kFirstCursorId];
    const QCursor cursor = CursorForId(id);
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << art.Name;
    EXPECT_EQ(cursor.hotSpot(), QPoint(art.HotX, art.HotY)) << art.Name;
    // Converting to ARGB32 makes pixel() return 0xAARRGGBB, the same layout as the picture's
    // Pixels, so the two compare directly.
    const QImage image = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(32, 32)) << art.Name;
    const TCursorPicture* picture = FindScreenCursor(id);
    ASSERT_NE(picture, nullptr);
    int differing = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        // Pixels holds 32 values per row, row by row: (x 3, y 2) is index 2 * 32 + 3 = 67.
        const uint32_t expected = picture->Pixels[y * 32 + x];
        const uint32_t shown = image.pixel(x, y);
        // Fully transparent pixels may keep any colour.
        if (expected >> 24 == 0 ? shown >> 24 != 0 : shown != expected) ++differing;
      }
    // Mismatches are counted, so a wrong cursor gives one failure naming it rather than up to 1024
    // failures.
    EXPECT_EQ(differing, 0) << art.Name;
  }
}

TEST(QtCursors, StandardAndUnknownIds) {
  struct TCase {
    int id;
    Qt::CursorShape shape;
  };
  // 999, kEndCursorId (one past the last table id) and the extreme ints all take the arrow
  // fallback.
  const TCase cases[] = {
      {kCursorHourGlass, Qt::WaitCursor}, {kCursorAppStart, Qt::BusyCursor}, {kCursorSizeAll, Qt::SizeAllCursor},
      {kCursorDefault, Qt::ArrowCursor},  {999, Qt::ArrowCursor},           {kEndCursorId, Qt::ArrowCursor},
      {-1000000, Qt::ArrowCursor},        {0x7FFFFFFF, Qt::ArrowCursor},
  };
  for (const TCase& c : cases) EXPECT_EQ(CursorForId(c.id).shape(), c.shape) << c.id;

  // An id registered without a picture (its picture could not be read).
  RegisterScreenCursor(4000, [] { return TCursorPicture{}; });
  // An empty picture falls back to the arrow, as an unknown id does.
  EXPECT_EQ(CursorForId(4000).shape(), Qt::ArrowCursor);
}

TEST(QtCursors, TheDesktopShowsTheBoardsCursorsOnWindowsAndTheScreen) {
  TCursorDM module;
  TQtDesktop desktop;
  QWidget window;
  desktop.SetMainForm(&window);

  // A null control stands for the main form: the cursor shows on the window set just above.
  desktop.SetControlCursor(nullptr, CURTMERA);
  EXPECT_EQ(desktop.ControlCursor(nullptr), CURTMERA);
  EXPECT_EQ(window.cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(window.cursor().hotSpot(), QPoint(kCursorArt[CURTMERA - kFirstCursorId].HotX,
                                              kCursorArt[CURTMERA - kFirstCursorId].HotY));
  // The default id gives back the standard arrow, not a bitmap.
  desktop.SetControlCursor(nullptr, kCursorDefault);
  EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);

  // The screen cursor is the application's override cursor; (1, 30) is CURPN's hot spot.
  desktop.SetScreenCursor(CURPN);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->hotSpot(), QPoint(1, 30));
  desktop.SetScreenCursor(kCursorHourGlass);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  desktop.SetScreenCursor(kCursorDefault);
  // The default id removes the override entirely rather than pushing an arrow.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // The window is destroyed before the desktop declared above it, so the desktop must let go of it
  // first.
  desktop.SetMainForm(nullptr);
}

}  // namespace
