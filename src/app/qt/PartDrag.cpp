#include "app/qt/PartDrag.h"

#include <QDrag>
#include <QMimeData>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <utility>

#include "board/ExchangeMime.h"

namespace {

constexpr const char* kUriListType = "text/uri-list";

// Asks the offer for a file only when a target reads that type; the desktop
// keeps the data (and so the offer) until the target has read it.
class TPartMimeData final : public QMimeData {
 public:
  explicit TPartMimeData(std::shared_ptr<TPartDragOffer> offer) : Offer(std::move(offer)) {}

  QStringList formats() const override { return {kUriListType, kExchangeMimeType}; }
  bool hasFormat(const QString& type) const override { return formats().contains(type); }

 protected:
  QVariant retrieveData(const QString& type, QMetaType) const override {
    if (type == kUriListType) {
      const std::string file = Offer->BoardFile();
      if (file.empty()) return {};
      return QUrl::fromLocalFile(QString::fromStdString(file)).toEncoded() + "\r\n";
    }
    if (type == kExchangeMimeType) {
      const std::string text = Offer->ExchangeText();
      if (text.empty()) return {};
      return QByteArray::fromStdString(text);
    }
    return {};
  }

 private:
  std::shared_ptr<TPartDragOffer> Offer;
};

}  // namespace

TPartDragEnd TQtPartDrag::RunPartDrag(std::shared_ptr<TPartDragOffer> offer) {
  QPointer<QDrag> drag = new QDrag(&Window);
  drag->setMimeData(new TPartMimeData(std::move(offer)));
  const Qt::DropAction action = drag->exec(Qt::CopyAction);
  TPartDragEnd end = action == Qt::IgnoreAction ? TPartDragEnd::Cancelled : TPartDragEnd::Elsewhere;
  if (drag) {
    // A drop inside this program names the widget it landed on.
    auto* target = qobject_cast<QWidget*>(drag->target());
    if (target && (target == &Window || Window.isAncestorOf(target))) end = TPartDragEnd::OwnWindow;
    drag->deleteLater();
  }
  return end;
}

void TQtPartDrag::KeepPointer() {
  // Released by the window when the button comes up.
  Window.grabMouse();
}
