/*
 * Bridges the desktop's clipboard calls to QClipboard. A write builds a QMimeData from the named
 * formats plus an optional picture, and remembers it as this process's own. The format list adds
 * kClipboardImageType once whenever any image type is present. An image read takes the QImage
 * directly while the clipboard still holds our own content; otherwise it decodes through
 * ForeignClipboardImage, which checks each header size first.
 */
#include "platform/qt/QtClipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QPointer>
#include <algorithm>

#include "core/DecodedImage.h"
#include "platform/PictureLimit.h"
#include "platform/qt/QtPictures.h"

namespace {

// The content this process put on the clipboard, until another takes it.
QPointer<QMimeData> gOwnContent;

const QMimeData* ClipboardData() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard ? clipboard->mimeData() : nullptr;
}

}  // namespace

// Another program's bytes are measured before anything is decoded.
QImage ForeignClipboardImage(const QMimeData& data, TClipboardPicture& why) {
  why = TClipboardPicture::None;
  for (const QString& format : data.formats()) {
    if (!format.startsWith(QLatin1String("image/"))) continue;
    QByteArray bytes = data.data(format);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Only the header is read here; nothing is decoded yet.
    const QSize size = reader.size();
    // TooLarge is kept even if a later format proves unreadable, because Unreadable is set only
    // when why is still None. For example, an oversized PNG followed by a broken JPEG gives
    // TooLarge.
    if (size.isValid() && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)) {
      why = TClipboardPicture::TooLarge;
      continue;
    }
    QImage image;
    // A header that gives no valid size, or fails IsSanePictureSize, is treated like a failed
    // decode.
    if (size.isValid() && IsSanePictureSize(size.width(), size.height()) && reader.read(&image)) {
      why = TClipboardPicture::Read;
      return image;
    }
    if (why == TClipboardPicture::None) why = TClipboardPicture::Unreadable;
  }
  return {};
}

std::vector<std::string> QtClipboardFormats() {
  std::vector<std::string> formats;
  const QMimeData* data = ClipboardData();
  if (!data) return formats;
  bool picture = false;
  for (const QString& format : data->formats()) {
    formats.push_back(format.toStdString());
    // The program's own image type counts as a picture as well as any "image/" type.
    picture = picture || format.startsWith(QLatin1String("image/")) || format == kClipboardImageType;
  }
  // Appended at most once, at the end of the list.
  if (picture && std::find(formats.begin(), formats.end(), kClipboardImageType) == formats.end())
    formats.push_back(kClipboardImageType);
  return formats;
}

bool ReadQtClipboard(const std::string& mimeType, std::string& bytes) {
  const QMimeData* data = ClipboardData();
  const QString format = QString::fromStdString(mimeType);
  if (!data || !data->hasFormat(format)) return false;
  bytes = data->data(format).toStdString();
  return true;
}

TClipboardPicture ReadQtClipboardImage(TImg& image) {
  const QMimeData* data = ClipboardData();
  if (!data) return TClipboardPicture::None;
  // Our own picture may be held as an image already; another program's, and
  // our own encoded one, arrive as bytes.
  const QImage own = data == gOwnContent ? qvariant_cast<QImage>(data->imageData()) : QImage();
  // Starting at Read lets our own picture pass the next test; the foreign path overwrites it.
  TClipboardPicture why = TClipboardPicture::Read;
  const QImage picture = own.isNull() ? ForeignClipboardImage(*data, why) : own;
  if (why != TClipboardPicture::Read) return why;
  // A decoded picture that cannot be copied in is reported as unreadable.
  return CopyIntoPicture(picture, image) ? TClipboardPicture::Read : TClipboardPicture::Unreadable;
}

void WriteQtClipboard(const TClipboardContent& content) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  // The clipboard takes ownership of the QMimeData passed to setMimeData.
  auto* data = new QMimeData;
  for (const auto& [type, bytes] : content.formats)
    data->setData(QString::fromStdString(type), QByteArray::fromStdString(bytes));
  if (content.image) {
    const QImage picture = QImageOfPicture(*content.image);
    if (!picture.isNull()) data->setImageData(picture);
  }
  // Remembered before it is handed over, so reads that follow recognise it.
  gOwnContent = data;
  clipboard->setMimeData(data);
}
