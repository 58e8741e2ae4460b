/*
 * Shows the screen cutter as a Qt dialog and turns mouse events on it into calls on the
 * TRecScreenByCutterF model, in global screen coordinates. Every press, move, release and OK click
 * goes to the cutter's handler first and then to Follow. Follow copies the cutter's Bounds and OK
 * position onto the window, places the four corner handles, rebuilds the mask when no compositor
 * runs, and ends the dialog once the cutter asks to close. The cutter holds all the geometry; the
 * view keeps only its widgets and whether it is masked.
 */
#include "ui/capture/qt/CutterView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QTimer>

#include "platform/ModalResult.h"
#include "platform/qt/PanelViews.h"
#include "platform/qt/X11Screen.h"
#include "ui/capture/RecScreenByCutterF.h"
#include "ui/capture/qt/X11Windows.h"

namespace {

// Each handle is a square widget of this side, placed flush in its corner by Follow.
constexpr int kHandleSize = 50;
// The rim left to grab when the inside is cut away.
constexpr int kRim = 12;
// This is an opacity of 128 out of 255, about half, used only where a compositor can blend the
// window.
constexpr double kSeeThrough = 128.0 / 255.0;

// A corner handle: a triangle pointing out of its corner; its drags size the
// cutter.
class THandle : public QWidget {
 public:
  THandle(TCutterView& view, TRecScreenByCutterF& cutter, TCutterHandle corner)
      : QWidget(&view), view_(view), cutter_(cutter), corner_(corner) {
    resize(kHandleSize, kHandleSize);
    // The falling diagonal cursor is used for left-top and right-bottom, the rising one for the
    // other two corners.
    setCursor(corner == TCutterHandle::LeftTop || corner == TCutterHandle::RightBottom ? Qt::SizeFDiagCursor
                                                                                       : Qt::SizeBDiagCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const bool left = corner_ == TCutterHandle::LeftTop || corner_ == TCutterHandle::LeftBottom;
    const bool top = corner_ == TCutterHandle::LeftTop || corner_ == TCutterHandle::RightTop;
    // The triangle joins the outer corner to the middles of the two edges meeting there: for a
    // 50-pixel left-top handle, (0,0), (25,0) and (0,25).
    const QPoint corner(left ? 0 : width(), top ? 0 : height());
    const QPoint across(left ? width() / 2 : width() / 2, corner.y());
    const QPoint down(corner.x(), height() / 2);
    painter.setBrush(QColor(0, 96, 160));
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygon({corner, across, down}));
  }
  void mousePressEvent(QMouseEvent* event) override {
    // Global screen positions are the same coordinates as the cutter's Bounds, whichever widget
    // gets the event.
    const QPoint at = event->globalPosition().toPoint();
    cutter_.HandleMouseDown(corner_, at.x(), at.y());
    view_.Follow();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    const QPoint at = event->globalPosition().toPoint();
    cutter_.HandleMouseMove(corner_, at.x(), at.y());
    view_.Follow();
  }
  void mouseReleaseEvent(QMouseEvent*) override {
    cutter_.HandleMouseUp();
    view_.Follow();
  }

 private:
  TCutterView& view_;
  TRecScreenByCutterF& cutter_;
  TCutterHandle corner_;
};

}  // namespace

TCutterView::TCutterView(TRecScreenByCutterF& cutter, QWidget* owner)
    : QDialog(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), cutter_(cutter) {
  setMinimumSize(TRecScreenByCutterF::kMinWidth, TRecScreenByCutterF::kMinHeight);
  QPalette aqua = palette();
  aqua.setColor(QPalette::Window, QColor(0, 255, 255));
  setPalette(aqua);
  setAutoFillBackground(true);
  // With a compositor, the whole window is drawn half see-through. Without one, opacity does not
  // show through, so Follow masks the window instead.
  masked_ = !X11CompositorRuns(X11Connection());
  if (!masked_) setWindowOpacity(kSeeThrough);
  ok_ = new QPushButton("取り込み", this);
  QFont bold = ok_->font();
  bold.setBold(true);
  ok_->setFont(bold);
  ok_->setToolTip("OKボタン（静止画像取り込み）");
  // The button is sized from the cutter's OkWidth and OkHeight; Follow places it at OkAt.
  ok_->resize(cutter_.OkWidth, cutter_.OkHeight);
  connect(ok_, &QPushButton::clicked, this, [this] {
    cutter_.OKBtnClick();
    Follow();
  });
  // The order matches Follow's placement: 0 right-bottom, 1 left-bottom, 2 left-top, 3 right-top.
  const TCutterHandle corners[] = {TCutterHandle::RightBottom, TCutterHandle::LeftBottom, TCutterHandle::LeftTop,
                                   TCutterHandle::RightTop};
  for (int i = 0; i < 4; ++i) handles_[i] = new THandle(*this, cutter_, corners[i]);
  cutter_.FormShow();
  Follow();
}

void TCutterView::Follow() {
  if (cutter_.CloseRequested) {
    // A result part means a still was taken, so the dialog ends with kModalOk; otherwise it ends
    // with kModalCancel. The return skips laying out a closing window.
    done(cutter_.ResultPart ? kModalOk : kModalCancel);
    return;
  }
  const TDesktopRect& bounds = cutter_.Bounds;
  // Bounds has exclusive right and bottom edges, so Width and Height are the window's size.
  setGeometry(bounds.left, bounds.top, bounds.Width(), bounds.Height());
  const int w = bounds.Width(), h = bounds.Height();
  ok_->move(cutter_.OkAt.x, cutter_.OkAt.y);
  handles_[0]->move(w - kHandleSize, h - kHandleSize);
  handles_[1]->move(0, h - kHandleSize);
  handles_[2]->move(0, 0);
  handles_[3]->move(w - kHandleSize, 0);
  if (masked_) {
    // Without a compositor the inside is cut away so the desktop shows through.
    QRegion shown(0, 0, w, h);
    shown -= QRegion(kRim, kRim, w - 2 * kRim, h - 2 * kRim);
    shown += QRegion(ok_->geometry());
    for (QWidget* handle : handles_) shown += QRegion(handle->geometry());
    setMask(shown);
  }
  update();
}

void TCutterView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The window manager places a new window by its own rules: put it back.
  QTimer::singleShot(0, this, [this] { Follow(); });
}

void TCutterView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(QPen(QColor(0, 96, 160), 2));
  // A 2-pixel pen centred one pixel in keeps the whole line inside the window and within the rim.
  painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

void TCutterView::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->globalPosition().toPoint();
  // Only presses on the frame itself, outside the handles and the button, arrive here.
  cutter_.FormMouseDown(at.x(), at.y());
  Follow();
}

void TCutterView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->globalPosition().toPoint();
  cutter_.FormMouseMove(at.x(), at.y());
  Follow();
}

void TCutterView::mouseReleaseEvent(QMouseEvent*) {
  cutter_.FormMouseUp();
  Follow();
}

// The cutter hears of the cancel before the dialog ends, since Follow is not called on this path.
void TCutterView::reject() {
  cutter_.CancelBtnClick();
  done(kModalCancel);
}

void RegisterCutterView() { RegisterPanelView<TRecScreenByCutterF, TCutterView>(); }
