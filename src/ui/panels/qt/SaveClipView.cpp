/*
 * Shows the clip area dialog: lists for the area and size, four spin boxes for the area's edges,
 * the size edits and, when asked for, the GIF fields, above a preview where dragging sets the
 * area. Each user change calls a TSaveClipF handler and then ShowFields reads the whole form
 * again, with showing_ set while it writes so the spin boxes' valueChanged signals do not call the
 * handlers back. TClipPreview paints from the form's Preview, PreviewRect and AreaFrame, passes
 * the mouse on in picture coordinates and keeps a small OK button at the frame's corner. Both OK
 * buttons go through Confirm; FormHide runs when the dialog finishes.
 */
#include "ui/panels/qt/SaveClipView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Img.h"
#include "platform/ModalResult.h"
#include "platform/qt/PanelViews.h"
#include "ui/panels/SaveClipF.h"
#include "ui/panels/qt/DialogButtonRow.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Upper limit of each edge spin box; larger values are clamped by the spin box when shown or
// typed.
constexpr int kAreaEdgeMax = 9999;
constexpr int kFpsMax = 255;

}  // namespace

// The preview panel: the board's picture fitted in, the area in a white and
// a red dotted frame, and a small OK button at the frame's corner.
class TClipPreview : public QWidget {
 public:
  // The preview is a child of the dialog, so Qt deletes it with the dialog. The OK button stays
  // hidden until Place applies OkBtn2Visible.
  TClipPreview(TSaveClipF& form, TSaveClipView& view) : QWidget(&view), form_(form), view_(view) {
    setMinimumSize(320, 240);
    ok_ = new QToolButton(this);
    ok_->setText(QString::fromUtf8("OK"));
    ok_->setToolTip(QString::fromUtf8("OKボタン"));
    ok_->hide();
  }
  QToolButton* OkButton() const { return ok_; }

  // adjustSize comes first so the button's width and height fit its text before they set its
  // position.
  void Place() {
    const TRect& f = form_.AreaFrame;
    ok_->adjustSize();
    // Puts the button's bottom right one pixel inside the frame: with right 300, bottom 200 and a
    // 40 by 24 button it moves to (259, 175).
    ok_->move(f.right - ok_->width() - 1, f.bottom - ok_->height() - 1);
    ok_->setVisible(form_.OkBtn2Visible);
    update();
  }

 protected:
  // The form works out the picture's place and the frame for the new size; Place then moves the
  // button after the new frame.
  void resizeEvent(QResizeEvent*) override {
    form_.Panel1Resize(width(), height());
    Place();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Filling the whole widget first clears the frame drawn at its last position.
    painter.fillRect(rect(), palette().window());
    const TImg* image = form_.Preview.get();
    if (image && image->HasPixels()) {
      // QImage wraps the pixel buffer without copying, 4 bytes a pixel and no row padding; the
      // width is widened to qsizetype before multiplying so the row length does not overflow int.
      const QImage picture(reinterpret_cast<const uchar*>(image->Pixels), image->Width, image->Height,
                           static_cast<qsizetype>(image->Width) * 4, QImage::Format_ARGB32);
      const TRect& r = form_.PreviewRect;
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      // The picture is scaled into PreviewRect, with smooth filtering.
      painter.drawImage(QRect(r.left, r.top, r.Width(), r.Height()), picture);
    }
    const TRect& f = form_.AreaFrame;
    const QRect frame(f.left, f.top, f.Width(), f.Height());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::red, 2, Qt::DotLine));
    // A red 2-pixel dotted outline one pixel outside the frame, then a white 1-pixel dotted
    // outline on it.
    painter.drawRect(frame.adjusted(-1, -1, 1, 1));
    painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
    painter.drawRect(frame);
  }
  // Only the left button drags; the press alone does not refresh the fields, the move and the
  // release do.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = Local(event);
    form_.Image1MouseDown(p.x(), p.y());
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // Move events change no button, so the held buttons are checked instead of button().
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPoint p = Local(event);
    form_.Image1MouseMove(p.x(), p.y());
    view_.ShowFields();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = Local(event);
    form_.Image1MouseUp(p.x(), p.y());
    view_.ShowFields();
  }

 private:
  // The handlers take points in the preview picture's own pixels.
  QPoint Local(QMouseEvent* event) const {
    // With PreviewRect at (10, 20), a click at (50, 40) becomes (40, 20); points left of or above
    // the picture come out negative.
    return event->position().toPoint() - QPoint(form_.PreviewRect.left, form_.PreviewRect.top);
  }

  TSaveClipF& form_;
  TSaveClipView& view_;
  QToolButton* ok_ = nullptr;
};

TSaveClipView::TSaveClipView(TSaveClipF& form, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint), form_(form) {
  setWindowTitle(QString::fromUtf8("対象と保存サイズ ドラッグで範囲指定、クリックで部品サイズの範囲に設定"));
  setMinimumSize(800, 600);
  // FormShow runs before any widget is filled, so ShowFields reads the form as it leaves it.
  form_.FormShow();

  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  area_ = new QComboBox(this);
  for (const std::string& item : TSaveClipF::AreaItems()) area_->addItem(Text(item));
  size_ = new QComboBox(this);
  for (const std::string& item : TSaveClipF::SizeItems()) size_->addItem(Text(item));
  size_->setToolTip(QString::fromUtf8("保存ｻｲｽﾞを選択します。選択後に直接値を設定することも可能です。"));
  width_ = new QLineEdit(this);
  height_ = new QLineEdit(this);
  grid->addWidget(new QLabel(QString::fromUtf8("対象"), this), 0, 0);
  grid->addWidget(area_, 0, 1);
  // Columns 2 to 5 hold left, top, right and bottom, the order ShowFields and TakeAreaEdits use.
  // Without keyboard tracking a typed number emits valueChanged only when the entry is committed,
  // not on each key.
  for (int i = 0; i < 4; ++i) {
    edges_[i] = new QSpinBox(this);
    edges_[i]->setRange(0, kAreaEdgeMax);
    edges_[i]->setKeyboardTracking(false);
    grid->addWidget(edges_[i], 0, 2 + i);
  }
  grid->addWidget(new QLabel(QString::fromUtf8("保存サイズ"), this), 1, 0);
  grid->addWidget(size_, 1, 1);
  grid->addWidget(width_, 1, 2);
  grid->addWidget(new QLabel(QString::fromUtf8("X"), this), 1, 3);
  grid->addWidget(height_, 1, 4);
  autoAdjust_ = new QCheckBox(QString::fromUtf8("縦480以下に調整"), this);
  autoAdjust_->setToolTip(QString::fromUtf8(
      "動画のサイズを縦480以下に調整します。記録の動画保存とアニメGIFでの保存時に画面サイズを小さくします。"
      "画面と同じサイズで保存したい場合はチェックをはずして下さい。動画読込のサイズも調整します。"));
  grid->addWidget(autoAdjust_, 1, 5);
  transparent_ = new QCheckBox(QString::fromUtf8("透過GIFﾌｧｲﾙ"), this);
  transparent_->setToolTip(QString::fromUtf8(
      "透明が有効なファイル形式で保存します。チェックなしの場合は背景色で塗ってから保存します。"
      "透明有効時はファイルサイズが大きくなる場合があります。"));
  fps_ = new QSpinBox(this);
  fps_->setRange(1, kFpsMax);
  fpsLabel_ = new QLabel(QString::fromUtf8("ﾌﾚｰﾑ数/秒"), this);
  const QString fpsHint = QString::fromUtf8(
      "ﾌﾚｰﾑ数/秒\n動画保存時のﾌﾚｰﾑ数を指定します。GIFﾌｧｲﾙの場合は、この設定は最大ﾌﾚｰﾑ数となり"
      "実際のﾌﾚｰﾑ数は、画像変化によって自動調整されます。");
  fps_->setToolTip(fpsHint);
  fpsLabel_->setToolTip(fpsHint);
  loopLabel_ = new QLabel(QString::fromUtf8("回数"), this);
  loops_ = new QComboBox(this);
  for (const std::string& item : TSaveClipF::LoopItems()) loops_->addItem(Text(item));
  loops_->setToolTip(QString::fromUtf8(
      "回数\nGIFﾌｧｲﾙ内に設定する表示の繰返し回数を指定します。連続を指定した場合は、繰り返してｱﾆﾒｰｼｮﾝが"
      "表示されます。表示するｿﾌﾄによっては、設定した回数より多く表示される場合もあります。"));
  grid->addWidget(transparent_, 2, 0, 1, 2);
  grid->addWidget(fps_, 2, 2);
  grid->addWidget(fpsLabel_, 2, 3);
  grid->addWidget(loops_, 2, 4);
  grid->addWidget(loopLabel_, 2, 5);
  layout->addLayout(grid);

  preview_ = new TClipPreview(form_, *this);
  layout->addWidget(preview_, 1);

  const auto [standard, ok, cancel] = AddDialogButtonRow(*layout, this, "標準に戻す");

  // GifMode is read once here; the GIF widgets are not shown or hidden again later.
  for (QWidget* gif : std::initializer_list<QWidget*>{transparent_, fpsLabel_, fps_, loopLabel_, loops_})
    gif->setVisible(form_.GifMode);
  // Runs before the connections below exist, so filling the widgets calls no handler.
  ShowFields();

  connect(area_, &QComboBox::activated, this, [this](int item) {
    form_.AreaComboBoxChange(item);
    ShowFields();
  });
  connect(size_, &QComboBox::activated, this, [this](int item) {
    form_.SaveSizeSelectCBoxChange(item);
    ShowFields();
  });
  connect(autoAdjust_, &QCheckBox::clicked, this, [this](bool checked) {
    form_.MovieSizeAutoAddjustCBoxClick(checked);
    ShowFields();
  });
  connect(transparent_, &QCheckBox::clicked, this, [this](bool checked) { form_.TrGIFCBoxClick(checked); });
  // setValue in ShowFields also emits valueChanged; showing_ skips that echo.
  connect(fps_, &QSpinBox::valueChanged, this, [this](int value) {
    if (!showing_) form_.FPSEditChange(value);
  });
  connect(loops_, &QComboBox::activated, this, [this](int item) { form_.LoopCountCBoxChange(item); });
  // Arrow and wheel steps reach TakeAreaEdits through valueChanged, typed entries also through
  // editingFinished.
  for (QSpinBox* edge : edges_) {
    connect(edge, &QSpinBox::editingFinished, this, [this] { TakeAreaEdits(); });
    connect(edge, &QSpinBox::valueChanged, this, [this] {
      if (!showing_) TakeAreaEdits();
    });
  }
  connect(standard, &QPushButton::clicked, this, [this] {
    form_.SetDefaultBtnClick();
    ShowFields();
  });
  connect(ok, &QPushButton::clicked, this, [this] { Confirm(); });
  connect(preview_->OkButton(), &QToolButton::clicked, this, [this] { Confirm(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // finished fires for every way the dialog closes, so FormHide always runs.
  connect(this, &QDialog::finished, this, [this](int) { form_.FormHide(); });
}

// showing_ brackets only the widget writes; Place runs after, so the OK button follows the
// AreaFrame the last handler left.
void TSaveClipView::ShowFields() {
  showing_ = true;
  area_->setCurrentIndex(static_cast<int>(form_.Settings.AreaChoice));
  size_->setCurrentIndex(form_.Settings.SizeChoice);
  width_->setText(Text(form_.SaveSizeW));
  height_->setText(Text(form_.SaveSizeH));
  const std::string* edges[4] = {&form_.LeftText, &form_.TopText, &form_.RightText, &form_.BottomText};
  // toInt gives 0 for text that is not a number, so an edge string such as "12a" shows as 0;
  // setValue then clamps into 0 to kAreaEdgeMax.
  for (int i = 0; i < 4; ++i) edges_[i]->setValue(QString::fromStdString(*edges[i]).toInt());
  transparent_->setChecked(form_.Settings.Transparent());
  autoAdjust_->setChecked(form_.AutoAdjust);
  fps_->setValue(form_.Settings.Fps());
  loops_->setCurrentIndex(form_.Settings.LoopCount());
  showing_ = false;
  preview_->Place();
}

// Passes all four edges' texts at once; ShowFields then shows the values the form kept, which may
// differ from those typed.
void TSaveClipView::TakeAreaEdits() {
  form_.AreaEditsEntered(edges_[0]->text().toStdString(), edges_[1]->text().toStdString(),
                         edges_[2]->text().toStdString(), edges_[3]->text().toStdString());
  ShowFields();
}

// Only the size edits are written here; every other choice already reached the form through its
// own handler. OKBtnClick's outcome is not checked: the dialog closes with kModalOk either way.
void TSaveClipView::Confirm() {
  form_.SaveSizeW = width_->text().toStdString();
  form_.SaveSizeH = height_->text().toStdString();
  form_.OKBtnClick();
  done(kModalOk);
}

void RegisterSaveClipView() { RegisterPanelView<TSaveClipF, TSaveClipView>(); }
