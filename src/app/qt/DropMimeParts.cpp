/*
 * Collects a drop's data as type-tagged byte parts for the board's decoder. Raw types are copied
 * byte for byte, plain text goes through Qt's decoding and comes out as UTF-8, and an image object
 * becomes PNG only when no raw picture type is offered.
 */
#include "app/qt/DropMimeParts.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QMimeData>
#include <QString>

#include "board/ExchangeMime.h"

namespace {

// Taken as they are offered; plain text is asked of Qt, which knows its
// charset.
constexpr const char* kRawTypes[] = {"text/uri-list", "text/x-moz-url", "image/png", "image/jpeg", "image/bmp",
                                     kExchangeMimeType};

void Add(std::vector<TMimePart>& parts, const char* type, const QByteArray& bytes) {
  // Each part owns a copy of the bytes, so the parts outlive the QMimeData.
  parts.push_back({type, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
}

bool HasRawPicture(const QMimeData& data) {
  return data.hasFormat("image/png") || data.hasFormat("image/jpeg") || data.hasFormat("image/bmp");
}

}  // namespace

std::vector<TMimePart> DropMimeParts(const QMimeData& data) {
  std::vector<TMimePart> parts;
  // Parts come in kRawTypes order, then text, then any converted picture.
  for (const char* type : kRawTypes)
    if (data.hasFormat(QString::fromLatin1(type))) Add(parts, type, data.data(QString::fromLatin1(type)));
  if (data.hasText()) Add(parts, "text/plain", data.text().toUtf8());
  if (!HasRawPicture(data) && data.hasImage()) {
    const QImage image = qvariant_cast<QImage>(data.imageData());
    QByteArray png;
    QBuffer buffer(&png);
    // A null image, a buffer that does not open or a failed encoding adds no picture part.
    if (!image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG")) Add(parts, "image/png", png);
  }
  return parts;
}
