/*
 * Maps screen cursor ids to Qt cursors: three standard ids to Qt's shapes, registered ids with a
 * picture to a pixmap cursor, and anything else to the arrow.
 */
#include "platform/qt/QtCursors.h"

#include <QImage>
#include <QPixmap>

#include "platform/Desktop.h"
#include "platform/ScreenCursors.h"

namespace {

QCursor PictureCursor(const TCursorPicture& picture) {
  // The image only borrows the pixels; the pixmap takes its own copy.
  const QImage image(reinterpret_cast<const uchar*>(picture.Pixels.data()), picture.Width, picture.Height,
                     picture.Width * 4, QImage::Format_ARGB32);
  return QCursor(QPixmap::fromImage(image), picture.HotX, picture.HotY);
}

}  // namespace

QCursor CursorForId(int id) {
  switch (id) {
    case kCursorHourGlass: return QCursor(Qt::WaitCursor);
    case kCursorAppStart: return QCursor(Qt::BusyCursor);
    case kCursorSizeAll: return QCursor(Qt::SizeAllCursor);
    default: break;
  }
  const TCursorPicture* picture = FindScreenCursor(id);
  // A registered id without a picture falls through to the arrow.
  if (picture && picture->HasPicture()) return PictureCursor(*picture);
  return QCursor(Qt::ArrowCursor);
}
