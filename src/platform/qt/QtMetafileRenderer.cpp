#include "platform/qt/QtMetafileRenderer.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

#include "core/DecodedImage.h"
#include "core/Img.h"
#include "platform/qt/QtPictures.h"

namespace {

// Qt paints premultiplied pixels; a picture holds them straight. Without
// antialiasing only the SVG's own opacities leave pixels part covered.
void Unpremultiply(TImg& image) {
  const std::int64_t count = std::int64_t{image.Width} * image.Height;
  for (std::int64_t i = 0; i < count; ++i) {
    std::uint32_t& p = image.Pixels[i];
    const std::uint32_t a = p >> 24;
    if (a == 0 || a == 0xFF) continue;
    auto channel = [&](int shift) { return std::min<std::uint32_t>(0xFF, ((p >> shift & 0xFF) * 0xFF + a / 2) / a); };
    p = a << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
  }
}

}  // namespace

TQtMetafileRenderer::TQtMetafileRenderer() { InstallMetafileRenderer(this); }

TQtMetafileRenderer::~TQtMetafileRenderer() { InstallMetafileRenderer(nullptr); }

bool TQtMetafileRenderer::Render(std::span<const std::uint8_t> bytes, TMetafileKind kind, int width, int height,
                                 TImg& image) {
  if (!IsSanePictureSize(width, height)) return false;
  const std::optional<std::string> svg = converter_.ToSvg(bytes, kind);
  if (!svg) return false;
  QSvgRenderer renderer(QByteArray::fromStdString(*svg));
  if (!renderer.isValid() || !SizePicture(image, width, height)) return false;
  image.Fill(0);
  // Drawn straight into the picture's pixels, which are laid out as Qt's.
  QImage canvas(reinterpret_cast<uchar*>(image.Pixels), width, height, static_cast<qsizetype>(width) * 4,
                QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  // Stretched over the whole box, whatever the picture's own proportions.
  renderer.render(&painter, QRectF(0, 0, width, height));
  painter.end();
  Unpremultiply(image);
  return true;
}
