// Fuzz target for pictures that another program offers on the clipboard:
// the first byte picks the image type it is offered under (the rest are the
// picture's bytes), and whatever they are, what is taken is a picture of a
// sane size or nothing, and the copy marker in its alpha reads without a
// fault.
#include <QByteArray>
#include <QMimeData>
#include <QString>

#include <cstdint>
#include <cstdlib>

#include "board/CopyMarker.h"
#include "core/DecodedImage.h"
#include "core/Img.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtPictures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kTypes[] = {"image/png", "image/jpeg", "image/gif", "image/bmp", "image/x-portable-pixmap",
                                       "image/svg+xml", "text/plain"};
  if (size < 1 || size > (1 << 18)) return 0;
  QMimeData offered;
  offered.setData(QString::fromLatin1(kTypes[data[0] % (sizeof kTypes / sizeof *kTypes)]),
                  QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)));
  TImg picture(1, 1);
  TClipboardPicture why = TClipboardPicture::None;
  const QImage image = ForeignClipboardImage(offered, why);
  if (!CopyIntoPicture(image, picture)) return 0;
  if (!IsSanePictureSize(picture.Width, picture.Height) || !picture.HasPixels()) std::abort();
  InstanceOfPictureMarker(picture);
  return 0;
}
