/*
 * Shows the desktop picture and lets the user pick an area on it, as a thin shell over
 * TRecScreenF. Every button, list choice, resize and mouse event calls one form handler and then
 * Refresh. Refresh copies the form's caption, area, and OK button visibility and position back
 * into the widgets and repaints. The form keeps all geometry: ImageRect is where the picture is
 * drawn, FrameRect is the selection, and mouse points are handed over relative to ImageRect's
 * corner. Refresh also ends the dialog once the form sets CloseRequested, reporting OK only when
 * ResultPart is set.
 */
#include "ui/capture/qt/RecScreenView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "platform/ModalResult.h"
#include "platform/qt/PanelViews.h"
#include "platform/qt/QtPictures.h"
#include "ui/capture/RecScreenF.h"

namespace {

const char* const kFormHint =
    "取り込み範囲の選択\nﾄﾞﾗｯｸﾞかｳｨﾝﾄﾞｳｸﾘｯｸで範囲を選択します。長押しや右ｸﾘｯｸ、取り込みﾎﾞﾀﾝで取り込みを行います。"
    "ｳｨﾝﾄﾞｳ選択中にもう一度ｸﾘｯｸするとｳｨﾝﾄﾞｳの内側領域を選択します。\n\n"
    "画面サイズの選択で全画面等の範囲指定も可能です。ｳｨﾝﾄﾞｳ選択中に画面サイズを選択することでｳｨﾝﾄﾞｳのサイズ変更も可能です。";
const char* const kAreaHint =
    "画面ｻｲｽﾞ\n記録する範囲を指定します。ｳｨﾝﾄﾞｳを指定してから640x480や320x240を指定することでｳｨﾝﾄﾞｳｻｲｽﾞ変更が出来ます。";
const char* const kStillHint =
    "静止画像取り込み\n指定した範囲の静止画を取り込みます。選択範囲内の長押しや右ｸﾘｯｸでも取込み可能です。\n\n"
    "ﾏｳｽｶｰｿﾙの所得や、録音は行われません。透明ｳｨﾝﾄﾞｳやﾚｲﾔｰﾄﾞｳｨﾝﾄﾞｳには対応していないため、"
    "それらの画面を取り込みたい場合はPrintScreenキーでのｷｬﾌﾟﾁｬｰ等を使用下さい。";

const char* const kRecordHint =
    "録画開始ﾀﾞｲｱﾛｸﾞを表示\nマウスやカーソルの動きを含めた録画を行います。指定した画面範囲を録画開始ﾀﾞｲｱﾛｸﾞで指定した条件で"
    "録画します。\n\n一定時間後からの録画も可能なのでメニューを開いた状態の取込にも利用可能です。";

// Any button other than right or middle, back and forward included, counts as left.
TCaptureButton ButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::RightButton: return TCaptureButton::Right;
    case Qt::MiddleButton: return TCaptureButton::Middle;
    default: return TCaptureButton::Left;
  }
}

// TDesktopRect keeps edges, while QRect wants a corner and a size. For example, left 10, top 20,
// Width 300 and Height 200 become QRect(10, 20, 300, 200).
QRect QRectOf(const TDesktopRect& rect) { return QRect(rect.left, rect.top, rect.Width(), rect.Height()); }

}  // namespace

TRecScreenView::TRecScreenView(TRecScreenF& form, QWidget* owner)
    : QDialog(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      form_(form) {
  setMinimumSize(500, 440);
  setToolTip(kFormHint);
  // Converted once here, and paintEvent draws this copy. Without a picture, the window shows only
  // its background and the frame.
  if (form_.DesktopPicture) picture_ = QPixmap::fromImage(QImageOfPicture(*form_.DesktopPicture));
  auto* bar = new QWidget(this);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(4, 2, 4, 2);
  auto* label = new QLabel("画面ｻｲｽﾞ", bar);
  label->setToolTip(kAreaHint);
  area_ = new QComboBox(bar);
  for (const std::string& item : TRecScreenF::AreaItems()) area_->addItem(QString::fromStdString(item));
  area_->setToolTip(kAreaHint);
  auto* still = new QPushButton("静止画像取り込み", bar);
  still->setToolTip(kStillHint);
  auto* record = new QPushButton("録画開始ﾀﾞｲｱﾛｸﾞを表示", bar);
  record->setToolTip(kRecordHint);
  auto* cancel = new QPushButton("ｷｬﾝｾﾙ", bar);
  for (QPushButton* button : {still, record, cancel}) button->setAutoDefault(false);
  row->addWidget(label);
  row->addWidget(area_);
  row->addWidget(still);
  row->addWidget(record);
  row->addStretch();
  row->addWidget(cancel);
  // The bar is placed by hand at the top left, 900 by 30, outside any layout, so it does not
  // follow the window's size.
  bar->setGeometry(0, 0, 900, 30);
  ok_ = new QPushButton("OK", this);
  QFont bold = ok_->font();
  bold.setBold(true);
  ok_->setFont(bold);
  ok_->setAutoDefault(false);
  ok_->setToolTip(kStillHint);
  // The OK button's natural size goes to the form, which decides where the button goes and whether
  // it shows. Refresh then applies OkAt and OkVisible.
  form_.OkWidth = ok_->sizeHint().width();
  form_.OkHeight = ok_->sizeHint().height();
  ok_->resize(form_.OkWidth, form_.OkHeight);
  connect(area_, &QComboBox::activated, this, [this](int index) {
    // The list index is cast straight to TCaptureArea, so AreaItems must list the areas in the
    // enum's order: item 2 becomes area value 2.
    form_.Area = static_cast<TCaptureArea>(index);
    form_.AreaComboBoxChange();
    Refresh();
  });
  connect(still, &QPushButton::clicked, this, [this] {
    form_.GetSimpleImageBtnClick();
    Refresh();
  });
  connect(ok_, &QPushButton::clicked, this, [this] {
    form_.GetSimpleImageBtnClick();
    Refresh();
  });
  connect(record, &QPushButton::clicked, this, [this] {
    form_.RecScreenStartBtnClick();
    Refresh();
  });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  // The form's menu, on a right click outside the picture (a right click on
  // the picture takes the still).
  menu_ = new QMenu(this);
  menu_->addAction("静止画像を取込", still, &QPushButton::click);
  menu_->addAction("録画開始ﾀﾞｲｱﾛｸﾞを表示", record, &QPushButton::click);
  menu_->addSeparator();
  menu_->addAction("キャンセル", this, [this] { reject(); });
  // Only the bar offers the menu; right clicks on the picture reach mousePressEvent and go to the
  // form.
  bar->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(bar, &QWidget::customContextMenuRequested, this,
          [this, bar](const QPoint& at) { menu_->popup(bar->mapToGlobal(at)); });
  // Maximizing triggers resizeEvent, which has the form lay out its rectangles for the real window
  // size.
  setWindowState(Qt::WindowMaximized);
  Refresh();
}

void TRecScreenView::Refresh() {
  // Checked first, so a handler that finished the form closes the window before any widget is
  // updated from it.
  if (form_.CloseRequested) {
    done(form_.ResultPart ? kModalOk : kModalCancel);
    return;
  }
  setWindowTitle(QString::fromStdString(form_.Caption));
  area_->setCurrentIndex(static_cast<int>(form_.Area));
  ok_->setVisible(form_.OkVisible);
  ok_->move(form_.OkAt.x, form_.OkAt.y);
  update();
}

void TRecScreenView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect image = QRectOf(form_.ImageRect);
  // The whole window is cleared first because the picture may cover only part of it.
  painter.fillRect(rect(), palette().window());
  // drawPixmap with a target rectangle scales the picture to fill ImageRect.
  if (!picture_.isNull()) painter.drawPixmap(image, picture_);
  const QRect frame = QRectOf(form_.FrameRect);
  // A wide red dotted line one pixel outside the frame and a thin white dotted line on it keep the
  // selection visible over light and dark screens alike.
  QPen red(Qt::red, 2, Qt::DotLine);
  painter.setPen(red);
  painter.drawRect(frame.adjusted(-1, -1, 1, 1));
  painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
  painter.drawRect(frame);
}

void TRecScreenView::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The form gets the new client size and recomputes its rectangles before Refresh repaints.
  form_.FormResize(width(), height());
  Refresh();
}

void TRecScreenView::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // Presses outside the picture are ignored, but moves and releases are always passed on, so a
  // drag that leaves the picture still ends.
  if (!QRectOf(form_.ImageRect).contains(at)) return;
  form_.Image1MouseDown(ButtonOf(event->button()), at.x() - form_.ImageRect.left, at.y() - form_.ImageRect.top);
  Refresh();
}

void TRecScreenView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // Only whether the left button is held is passed along.
  form_.Image1MouseMove(event->buttons() & Qt::LeftButton, at.x() - form_.ImageRect.left,
                        at.y() - form_.ImageRect.top);
  Refresh();
}

void TRecScreenView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // Coordinates here can be negative or lie beyond the picture when the release happens outside
  // it.
  form_.Image1MouseUp(ButtonOf(event->button()), at.x() - form_.ImageRect.left, at.y() - form_.ImageRect.top);
  Refresh();
}

// Escape, the close button, the cancel button and the menu's cancel all come here, so the form's
// cancel handler always runs before the cancel result.
void TRecScreenView::reject() {
  form_.CancelBtnClick();
  done(kModalCancel);
}

// Pairs TRecScreenF with this view through RegisterPanelView.
void RegisterCaptureViews() { RegisterPanelView<TRecScreenF, TRecScreenView>(); }
