#include "ui/panels/qt/SaveImageView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "platform/ModalResult.h"
#include "platform/qt/PanelViews.h"
#include "ui/panels/SaveImageF.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

const struct {
  TImageExportKind Kind;
  const char* Caption;
} kKinds[] = {{TImageExportKind::StillGif, "静止画像GIFﾌｧｲﾙ (*.gif)"},
              {TImageExportKind::Bmp, "Bmp画像ﾌｧｲﾙ (*.bmp)"},
              {TImageExportKind::Jpeg, "JPEG画像ﾌｧｲﾙ (*.jpg,*.jpeg)"},
              {TImageExportKind::Icon, "256色ｱｲｺﾝﾌｧｲﾙ (*.ico) [ｻｲｽﾞ 32x32]"},
              {TImageExportKind::Png, "PNG画像ﾌｧｲﾙ(*.png)"}};

}  // namespace

TSaveImageView::TSaveImageView(TSaveImageF& form, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint), form_(form) {
  form_.FormShow();
  auto* layout = new QVBoxLayout(this);

  auto* kindBox = new QGroupBox(QString::fromUtf8("保存ﾌｧｲﾙ形式"), this);
  auto* kindLayout = new QVBoxLayout(kindBox);
  kinds_ = new QButtonGroup(this);
  for (const auto& kind : kKinds) {
    auto* button = new QRadioButton(QString::fromUtf8(kind.Caption), kindBox);
    kinds_->addButton(button, static_cast<int>(kind.Kind));
    kindLayout->addWidget(button);
  }
  layout->addWidget(kindBox);

  auto* sizeBox = new QGroupBox(QString::fromUtf8("画像サイズ (GIF,Bmp,JPG,PNG)"), this);
  auto* sizeLayout = new QHBoxLayout(sizeBox);
  width_ = new QLineEdit(sizeBox);
  height_ = new QLineEdit(sizeBox);
  sizes_ = new QComboBox(sizeBox);
  sizeLayout->addWidget(new QLabel(QString::fromUtf8("横 X 縦"), sizeBox));
  sizeLayout->addWidget(width_);
  sizeLayout->addWidget(new QLabel(QString::fromUtf8("X"), sizeBox));
  sizeLayout->addWidget(height_);
  sizeLayout->addWidget(sizes_);
  layout->addWidget(sizeBox);

  auto* clearBox = new QGroupBox(QString::fromUtf8("透明有効 (GIF,PNG)"), this);
  auto* clearLayout = new QHBoxLayout(clearBox);
  gifTransparent_ = new QCheckBox(QString::fromUtf8("GIFﾌｧｲﾙ透明有効"), clearBox);
  pngTransparent_ = new QCheckBox(QString::fromUtf8("PNGﾌｧｲﾙ透明有効"), clearBox);
  clearLayout->addWidget(gifTransparent_);
  clearLayout->addWidget(pngTransparent_);
  layout->addWidget(clearBox);

  auto* pageBox = new QGroupBox(QString::fromUtf8("複数ﾍﾟｰｼﾞとﾏｽｸ画像  (Bmp,JPG,PNG)"), this);
  auto* pageLayout = new QVBoxLayout(pageBox);
  allPages_ = new QCheckBox(QString::fromUtf8("全ﾍﾟｰｼﾞを連番を付けて保存 (xxx_000)"), pageBox);
  mask_ = new QCheckBox(QString::fromUtf8("画像とマスク画像を保存 (xxx_M)"), pageBox);
  pageLayout->addWidget(allPages_);
  pageLayout->addWidget(mask_);
  layout->addWidget(pageBox);

  auto* compBox = new QGroupBox(QString::fromUtf8("JPEGﾃﾞｰﾀ圧縮  (JPEG)"), this);
  auto* compLayout = new QHBoxLayout(compBox);
  compHigh_ = new QLabel(QString::fromUtf8("高品質"), compBox);
  compLow_ = new QLabel(QString::fromUtf8("高圧縮"), compBox);
  comp_ = new QSlider(Qt::Horizontal, compBox);
  comp_->setRange(0, 10);
  comp_->setPageStep(1);
  comp_->setTickPosition(QSlider::TicksBelow);
  compLayout->addWidget(compHigh_);
  compLayout->addWidget(comp_);
  compLayout->addWidget(compLow_);
  layout->addWidget(compBox);

  hideMedia_ = new QCheckBox(QString::fromUtf8("記録部品やｻｳﾝﾄﾞ,MIDI部品は表示しない"), this);
  openAfter_ = new QCheckBox(QString::fromUtf8("保存後にフォルダを開く"), this);
  layout->addWidget(hideMedia_);
  layout->addWidget(openAfter_);

  auto* buttons = new QHBoxLayout();
  auto* standard = new QPushButton(QString::fromUtf8("標準に戻す"), this);
  auto* ok = new QPushButton(QString::fromUtf8("OK"), this);
  auto* cancel = new QPushButton(QString::fromUtf8("ｷｬﾝｾﾙ"), this);
  ok->setToolTip(QString::fromUtf8("OKﾎﾞﾀﾝ"));
  cancel->setToolTip(QString::fromUtf8("ｷｬﾝｾﾙﾎﾞﾀﾝ"));
  ok->setDefault(true);
  buttons->addWidget(standard);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  ShowFields();
  connect(kinds_, &QButtonGroup::idClicked, this, [this](int) {
    TakeFields();
    form_.FileTypeRBtnClick();
    ShowEnabling();
  });
  connect(sizes_, &QComboBox::activated, this, [this](int item) {
    TakeFields();
    form_.SizeIndex = item;
    form_.SizeSelectCBoxClick(item);
    ShowFields();
  });
  connect(standard, &QPushButton::clicked, this, [this] {
    form_.SetDefaultBtnClick();
    ShowFields();
  });
  connect(ok, &QPushButton::clicked, this, [this] {
    TakeFields();
    form_.OKBtnClick();
    done(kModalOk);
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(this, &QDialog::finished, this, [this](int) { form_.FormClose(); });
}

void TSaveImageView::ShowFields() {
  if (QAbstractButton* button = kinds_->button(static_cast<int>(form_.ImageKind))) button->setChecked(true);
  width_->setText(Text(form_.SaveSizeW));
  height_->setText(Text(form_.SaveSizeH));
  {
    const QSignalBlocker block(sizes_);
    sizes_->clear();
    for (const std::string& item : form_.SizeItems) sizes_->addItem(Text(item));
    sizes_->setCurrentIndex(form_.SizeIndex);
  }
  gifTransparent_->setChecked(form_.GifTransparent);
  pngTransparent_->setChecked(form_.PngTransparent);
  allPages_->setChecked(form_.AllPages);
  mask_->setChecked(form_.ImageAndMask);
  comp_->setValue(form_.CompPosition);
  hideMedia_->setChecked(form_.HideMedia);
  openAfter_->setChecked(form_.OpenAfterSave);
  ShowEnabling();
}

void TSaveImageView::TakeFields() {
  form_.ImageKind = static_cast<TImageExportKind>(kinds_->checkedId());
  form_.SaveSizeW = width_->text().toStdString();
  form_.SaveSizeH = height_->text().toStdString();
  form_.GifTransparent = gifTransparent_->isChecked();
  form_.PngTransparent = pngTransparent_->isChecked();
  form_.AllPages = allPages_->isChecked();
  form_.ImageAndMask = mask_->isChecked();
  form_.CompPosition = comp_->value();
  form_.HideMedia = hideMedia_->isChecked();
  form_.OpenAfterSave = openAfter_->isChecked();
}

void TSaveImageView::ShowEnabling() {
  setWindowTitle(Text(form_.Caption));
  allPages_->setEnabled(form_.AllPagesEnabled);
  comp_->setEnabled(form_.CompEnabled);
  compHigh_->setEnabled(form_.CompEnabled);
  compLow_->setEnabled(form_.CompEnabled);
  gifTransparent_->setEnabled(form_.GifTransparentEnabled);
  pngTransparent_->setEnabled(form_.PngTransparentEnabled);
  mask_->setEnabled(form_.ImageAndMaskEnabled);
  width_->setEnabled(form_.SizeEnabled);
  height_->setEnabled(form_.SizeEnabled);
}

void RegisterSaveImageView() { RegisterPanelView<TSaveImageF, TSaveImageView>(); }
