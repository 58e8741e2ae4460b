/*
 * Shows a TAddCameraImageF in a Qt dialog: a preview widget paints the form's Preview pixels and
 * selection frames, and the row below holds the camera list, the two stop buttons, OK and Cancel.
 * Every click, mouse event, timer tick and resize goes to the form first, then ShowFields reads
 * the captions and the corner OK button's place back, so the form holds the state and the widgets
 * only show it. Either OK closes with kModalOk only when the form accepts it.
 */
#include "ui/camera/qt/AddCameraImageView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/ModalResult.h"
#include "platform/qt/PanelViews.h"
#include "ui/camera/AddCameraImageF.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }
QRect Rect(const TRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

}  // namespace

// The picture area above the button row; its pixels are the dialog's client
// pixels, as the plain class counts them.
class TStillPreview : public QWidget {
 public:
  TStillPreview(TAddCameraImageF& form, TAddCameraImageView& view) : QWidget(&view), form_(form), view_(view) {
    ok_ = new QPushButton(QString::fromUtf8("OK"), this);
    QFont bold = ok_->font();
    bold.setBold(true);
    ok_->setFont(bold);
    ok_->setToolTip(QString::fromUtf8("OKボタン（静止画像取り込み）"));
    ok_->hide();
    connect(ok_, &QPushButton::clicked, &view, &TAddCameraImageView::Confirm);
  }

  void Place() {
    const TRect& outer = form_.OuterFrame;
    ok_->adjustSize();
    // The button's right and bottom edges land one pixel past the outer frame's, so it hangs on
    // that frame's bottom-right corner.
    ok_->move(outer.left + outer.Width() - ok_->width() + 1, outer.top + outer.Height() - ok_->height() + 1);
    ok_->setVisible(form_.OkBtnVisible);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const TRect& bounds = form_.ImageBounds;
    // The size check keeps the QImage, which reads Preview in place without copying, from running
    // past the buffer when ImageBounds and Preview disagree; then only black is drawn.
    if (!form_.Preview.empty() &&
        form_.Preview.size() == static_cast<std::size_t>(bounds.Width()) * static_cast<std::size_t>(bounds.Height())) {
      // The stride is width * 4 bytes; Format_ARGB32 reads each 32-bit value as 0xAARRGGBB, the
      // layout Preview holds.
      const QImage picture(reinterpret_cast<const uchar*>(form_.Preview.data()), bounds.Width(), bounds.Height(),
                           static_cast<qsizetype>(bounds.Width()) * 4, QImage::Format_ARGB32);
      painter.drawImage(bounds.left, bounds.top, picture);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::red, 2, Qt::DotLine));
    painter.drawRect(Rect(form_.OuterFrame));
    painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
    painter.drawRect(Rect(form_.InnerFrame));
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    form_.MouseDown(p.x(), p.y());
    view_.ShowFields();
  }
  // Moves are passed on without checking a button, so the form decides whether a drag is under
  // way.
  void mouseMoveEvent(QMouseEvent* event) override {
    const QPoint p = event->position().toPoint();
    form_.MouseMove(p.x(), p.y());
    view_.ShowFields();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    form_.MouseUp();
    view_.ShowFields();
  }

 private:
  TAddCameraImageF& form_;
  TAddCameraImageView& view_;
  QPushButton* ok_ = nullptr;
};

TAddCameraImageView::TAddCameraImageView(TAddCameraImageF& form, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      form_(form) {
  setWindowTitle(QString::fromUtf8("カメラ画像の取り込み"));
  setMinimumSize(640, 480);
  // The extra panel height leaves the preview area itself at 640x480.
  resize(640, 480 + TAddCameraImageF::kPanelHeight);
  auto* layout = new QVBoxLayout(this);
  // No margins put the preview's origin at the dialog's, so the coordinates passed to the form are
  // the dialog's client pixels.
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  preview_ = new TStillPreview(form_, *this);
  layout->addWidget(preview_, 1);

  auto* panel = new QWidget(this);
  panel->setFixedHeight(TAddCameraImageF::kPanelHeight);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(4, 2, 4, 2);
  devices_ = new QComboBox(panel);
  for (const std::string& item : form_.Devices) devices_->addItem(Text(item));
  // The list is filled once from the form; after that only a user's choice (activated) reaches the
  // form.
  devices_->setCurrentIndex(form_.DeviceItem);
  devices_->setToolTip(QString::fromUtf8(
      "カメラ選択\n使用するカメラデバイスを選択します。指定したカメラが見つからない場合は最初に見"));
  stop_ = new QPushButton(panel);
  stop_->setToolTip(QString::fromUtf8("カメラからの画像の更新の停止と再開を行います。"));
  stopLater_ = new QPushButton(panel);
  stopLater_->setToolTip(QString::fromUtf8("３秒後に停止します。"));
  auto* ok = new QPushButton(QString::fromUtf8("OK"), panel);
  ok->setToolTip(QString::fromUtf8("OKボタン"));
  auto* cancel = new QPushButton(QString::fromUtf8("キャンセル"), panel);
  cancel->setToolTip(QString::fromUtf8("キャンセルボタン\nこのﾀﾞｲｱﾛｸﾞを閉じて、戻ります。"));
  row->addWidget(devices_, 1);
  row->addWidget(stop_);
  row->addWidget(stopLater_);
  row->addWidget(ok);
  row->addWidget(cancel);
  layout->addWidget(panel);

  connect(devices_, &QComboBox::activated, this, [this](int item) {
    form_.DeviceNoCBoxChange(item);
    ShowFields();
  });
  connect(stop_, &QPushButton::clicked, this, [this] {
    form_.StopBtnClick();
    ShowFields();
  });
  connect(stopLater_, &QPushButton::clicked, this, [this] {
    form_.StopAfter3SecBtnClick();
    ShowFields();
  });
  connect(ok, &QPushButton::clicked, this, &TAddCameraImageView::Confirm);
  connect(cancel, &QPushButton::clicked, this, [this] { done(kModalCancel); });

  timer_ = new QTimer(this);
  timer_->setInterval(TAddCameraImageF::kTickMs);
  connect(timer_, &QTimer::timeout, this, [this] {
    form_.Tick();
    ShowFields();
  });
  // The timer runs only if the form asked for it when the dialog was made.
  if (form_.TimerOn) timer_->start();
  // The form learns the dialog's size before anything is shown.
  form_.Resize(width(), height());
  ShowFields();
}

void TAddCameraImageView::ShowFields() {
  stop_->setText(Text(form_.StopCaption));
  stopLater_->setText(Text(form_.StopLaterCaption));
  preview_->Place();
}

void TAddCameraImageView::Confirm() {
  // A refused OK leaves the dialog open.
  if (form_.OKBtnClick()) done(kModalOk);
}

void TAddCameraImageView::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The whole dialog's size, panel included, is what the form receives.
  form_.Resize(width(), height());
}

// Escape and the close box end the same way as Cancel.
void TAddCameraImageView::reject() { done(kModalCancel); }

void RegisterAddCameraImageView() { RegisterPanelView<TAddCameraImageF, TAddCameraImageView>(); }
