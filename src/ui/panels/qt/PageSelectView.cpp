/*
 * Shows the page list as a tool window: a strip that paints what TPageSelectF composes, with a row
 * of buttons under it that call the list's handlers. The view registers itself with
 * SetPageListWindow for its lifetime. It carries out the list's requests to show, hide, repaint
 * and retitle, and it reports screen and main-window rectangles. Size and position changes go back
 * through FormResize and BoundsChanged. Keys go to the main form's key routing, and drops from
 * other programs go to the main form's drop handling along with the page under the point.
 */
#include "ui/panels/qt/PageSelectView.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/MainForRun.h"
#include "app/qt/DropMimeParts.h"
#include "app/qt/KeyCodes.h"
#include "app/FileDrops.h"
#include "app/KeyRouting.h"
#include "app/PartExchange.h"
#include "board/DropData.h"
#include "core/Img.h"
#include "platform/qt/FormPlacement.h"
#include "platform/qt/WindowFrame.h"

namespace {

constexpr int kMinimumWidth = 630;
constexpr int kMinimumHeight = 120;

// Qt rectangles give width and height, while TRect keeps the right and bottom edges. For example,
// x 10, y 20, 100 by 50 becomes {10, 20, 110, 70}.
TRect FromQt(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// The strip: painted from the page list's composition, its pointer events
// handed to the list.
class TStrip : public QWidget {
 public:
  TStrip(TPageSelectF& list, QWidget* parent) : QWidget(parent), list_(list) {
    // Opaque painting tells Qt not to clear the background before paintEvent. With tracking off,
    // moves arrive only while a button is held.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    const QRect r = event->rect();
    std::vector<TPageCell> cells;
    // The list composes the damaged rectangle and fills cells with the page cells it drew. An
    // empty result is painted white.
    const std::unique_ptr<TImg> image = list_.PaintArea(FromQt(r), &cells);
    QPainter painter(this);
    if (!image || !image->HasPixels()) {
      painter.fillRect(r, Qt::white);
      return;
    }
    // The QImage wraps the pixels without copying them, at 4 bytes per pixel, and is drawn while
    // image is still held.
    const QImage picture(reinterpret_cast<const uchar*>(image->Pixels), image->Width, image->Height,
                         static_cast<qsizetype>(image->Width) * 4, QImage::Format_ARGB32);
    painter.drawImage(QPoint(image->Bounds.left, image->Bounds.top), picture);
    // A horizontal strip writes each page's number over its corner.
    QFont font = painter.font();
    // The number size is a quarter of the thumbnail height, kept within 8 to 40 pixels: a height
    // of 100 gives 25, 20 gives 8, and 200 gives 40.
    font.setPixelSize(std::clamp(list_.ThumbHeight / 4, 8, 40));
    painter.setFont(font);
    for (const TPageCell& cell : cells) {
      const QRect box(cell.Rect.left, cell.Rect.top, cell.Rect.Width(), cell.Rect.Height());
      painter.save();
      painter.setClipRect(box);
      painter.setPen(Qt::black);
      painter.drawText(box.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, QStringLiteral(" %1").arg(cell.Page));
      painter.restore();
    }
  }
  void mousePressEvent(QMouseEvent* event) override {
    // Only left-button presses and releases reach the list; moves are passed on whatever button is
    // down.
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    list_.FormMouseDown(p.x(), p.y());
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    const QPoint p = event->position().toPoint();
    list_.FormMouseMove(p.x(), p.y());
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    list_.FormMouseUp(p.x(), p.y());
  }

 private:
  TPageSelectF& list_;
};

}  // namespace

TPageSelectView::TPageSelectView(TPageSelectF& list, QWidget& mainWindow)
    : QWidget(&mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint), list_(list), main_(mainWindow) {
  setWindowTitle("ページ一覧");
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  setAcceptDrops(true);
  // The window stays registered from construction until the destructor clears it.
  SetPageListWindow(this);
}

void TPageSelectView::Build() {
  // Build runs once; later calls return at once because strip_ is already set.
  if (strip_) return;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  strip_ = new TStrip(list_, this);
  layout->addWidget(strip_, 1);
  buttons_ = new QWidget(this);
  auto* row = new QHBoxLayout(buttons_);
  row->setContentsMargins(2, 2, 2, 2);
  using B = TPageSelectF::TPageButton;
  const auto add = [&](const char* caption, auto action) {
    auto* button = new QPushButton(QString::fromUtf8(caption), buttons_);
    // Buttons take no focus, so keys keep reaching this window's keyPressEvent.
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, this, action);
    row->addWidget(button);
  };
  add("追加", [this] { list_.PageBtnClick(B::Add); });
  add("複写", [this] { list_.PageBtnClick(B::Copy); });
  add("削除", [this] { list_.PageBtnClick(B::Delete); });
  add("編集", [this] { list_.PageBtnClick(B::Edit); });
  add("前へ", [this] { list_.PageBtnClick(B::MoveBack); });
  add("後へ", [this] { list_.PageBtnClick(B::MoveForward); });
  add("先頭へ", [this] { list_.PageBtnClick(B::ToFirst); });
  add("動き", [this] { list_.AnimConfigBtnClick(); });
  add("自動", [this] { list_.StartSlidShowBtnClick(); });
  add("拡大", [this] { list_.ZoomInBtnClick(); });
  add("縮小", [this] { list_.ZoomOutBtnClick(); });
  add("閉じる", [this] { hide(); });
  layout->addWidget(buttons_);
}

TPageSelectView::~TPageSelectView() { SetPageListWindow(nullptr); }

void TPageSelectView::ShowWindow(const TRect& bounds) {
  Build();
  // An empty rectangle means there is no saved place, so the window opens at 630 by 240 near the
  // pointer.
  if (bounds.IsEmpty()) {
    resize(kMinimumWidth, kMinimumHeight * 2);
    PlaceFormNearCursor(*this);
  } else {
    setGeometry(bounds.left, bounds.top, bounds.Width(), bounds.Height());
  }
  show();
  raise();
  // Once the window is shown, Laid reports the strip and button sizes to the list.
  Laid();
}

void TPageSelectView::HideWindow() { hide(); }

void TPageSelectView::RepaintRect(const TRect& rect) {
  // Not built yet: nothing shows, and the strip paints all of it when it does.
  if (strip_) strip_->update(rect.left, rect.top, rect.Width(), rect.Height());
}

void TPageSelectView::SetTitle(const std::string& title) {
  const QString text = QString::fromStdString(title);
  if (windowTitle() != text) setWindowTitle(text);
}

std::vector<TRect> TPageSelectView::MonitorRects() {
  std::vector<TRect> rects;
  for (const QScreen* screen : QGuiApplication::screens()) rects.push_back(FromQt(screen->geometry()));
  return rects;
}

TRect TPageSelectView::MainWindowRect() { return FromQt(ExpectedFrameGeometry(main_)); }

void TPageSelectView::Laid() {
  if (!strip_) return;
  // The list gets the strip width, the strip height plus the button height, and the button height:
  // a 200-pixel strip with a 30-pixel row gives 230 and 30.
  list_.FormResize(strip_->width(), strip_->height() + buttons_->height(), buttons_->height());
}

void TPageSelectView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Laid();
  list_.BoundsChanged(FromQt(geometry()));
}

void TPageSelectView::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  list_.BoundsChanged(FromQt(geometry()));
}

void TPageSelectView::hideEvent(QHideEvent* event) {
  list_.FormHide();
  QWidget::hideEvent(event);
}

void TPageSelectView::closeEvent(QCloseEvent* event) {
  // Closing only hides the window, so the view and its registration stay alive for the next
  // ShowWindow.
  event->ignore();
  hide();
}

void TPageSelectView::keyPressEvent(QKeyEvent* event) {
  int key = VirtualKeyFromQt(event->key(), event->nativeScanCode());
  // Keys with no mapped code (0) are not forwarded, and none are while MainForRunF is null. The
  // base handler runs either way.
  if (key != 0 && MainForRunF)
    MainForRunF->Keys().ForwardDialogKeyDown(key, false, ShiftStateFromQt(event->modifiers(), QGuiApplication::mouseButtons()));
  QWidget::keyPressEvent(event);
}

namespace {

// Drops come from other programs; a drag of our own is not a drop here.
bool TakesDrop(const QDropEvent& event) {
  return !event.source() && event.mimeData() && MainForRunF && MainForRunF->Exchange().AcceptDrops();
}

}  // namespace

void TPageSelectView::dragEnterEvent(QDragEnterEvent* event) {
  if (TakesDrop(*event)) event->acceptProposedAction();
  else event->ignore();
}

void TPageSelectView::dragMoveEvent(QDragMoveEvent* event) {
  if (TakesDrop(*event)) event->acceptProposedAction();
  else event->ignore();
}

void TPageSelectView::dropEvent(QDropEvent* event) {
  if (!TakesDrop(*event)) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  TDropData data = DecodeDropData(DropMimeParts(*event->mimeData()));
  // The drop is already accepted at this point; with no files and no items, nothing more happens.
  if (data.Files.empty() && data.Items.empty()) return;
  // The page under the point, and the point on it in board units.
  const QPoint at = strip_->mapFrom(this, event->position().toPoint());
  int x = at.x(), y = at.y();
  MainForRunF->Drops().SetDropPage(list_.PageAtPoint(x, y));
  MainForRunF->Offer().Point = {x, y};
  std::unique_ptr<TImg> picture;
  if (data.Picture.HasPixels()) picture = std::make_unique<TImg>(data.Picture);
  // A picture is handed over only when it has pixels; otherwise null goes along with the files and
  // items.
  MainForRunF->Drops().TakeOleDrop(data.Files, data.Items, data.Title, std::move(picture), TDropWindow::PageList);
}
