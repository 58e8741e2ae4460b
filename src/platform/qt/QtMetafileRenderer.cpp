#include "platform/qt/QtMetafileRenderer.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "core/DecodedImage.h"
#include "platform/qt/QtPictures.h"

TQtMetafileRenderer::TQtMetafileRenderer() { InstallMetafileRenderer(this); }

TQtMetafileRenderer::~TQtMetafileRenderer() { InstallMetafileRenderer(nullptr); }

bool TQtMetafileRenderer::Render(std::span<const std::uint8_t> bytes, TMetafileKind kind, int width, int height,
                                 TImg& image) {
  if (!IsSanePictureSize(width, height)) return false;
  const std::optional<std::string> svg = MetafileToSvg(bytes, kind);
  if (!svg) return false;
  QSvgRenderer renderer(QByteArray::fromStdString(*svg));
  if (!renderer.isValid()) return false;
  QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
  if (canvas.isNull()) return false;
  canvas.fill(Qt::transparent);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  // Stretched over the whole box, whatever the picture's own proportions.
  renderer.render(&painter, QRectF(0, 0, width, height));
  painter.end();
  return CopyIntoPicture(canvas, image);
}
