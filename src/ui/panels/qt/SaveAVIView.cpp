/*
 * Builds the AVI export dialog and the frame coding list over their plain form classes. The export
 * dialog calls the form's FormShow first, fills every widget from the form in ShowFields, and on
 * OK copies every widget back in TakeFields before OKBtnClick decides whether the dialog closes.
 * The size list and the default button run a form handler first and then show what it changed. The
 * coding list only writes the chosen row into the form's Index on OK.
 */
#include "ui/panels/qt/SaveAVIView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/ModalResult.h"
#include "platform/qt/PanelViews.h"
#include "ui/panels/SaveAVIF.h"
#include "ui/panels/qt/DialogButtonRow.h"

namespace {

// fromStdString reads the form's strings as UTF-8.
QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TSaveAVIView::TSaveAVIView(TSaveAVIF& form, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint), form_(form) {
  // FormShow runs before any widget exists, so ShowFields below reads the form as FormShow leaves
  // it.
  form_.FormShow();
  auto* layout = new QVBoxLayout(this);
  auto* sizeBox = new QGroupBox(QString::fromUtf8("保存画像サイズ,フレーム数"), this);
  auto* grid = new QGridLayout(sizeBox);
  width_ = new QLineEdit(sizeBox);
  height_ = new QLineEdit(sizeBox);
  sizes_ = new QComboBox(sizeBox);
  // Items keep SizeItems' order, so a list index is the same number SizeSelectCBoxClick and
  // SizeIndex use.
  for (const std::string& item : TSaveAVIF::SizeItems()) sizes_->addItem(Text(item));
  grid->addWidget(new QLabel(QString::fromUtf8("横 X 縦"), sizeBox), 0, 0);
  grid->addWidget(width_, 0, 1);
  grid->addWidget(new QLabel(QString::fromUtf8("X"), sizeBox), 0, 2);
  grid->addWidget(height_, 0, 3);
  grid->addWidget(sizes_, 0, 4);
  fps_ = new QSpinBox(sizeBox);
  // Typed values outside 1 to 1000 are clamped by the spin box, so TakeFields never hands Fps a
  // value out of that range.
  fps_->setRange(1, 1000);
  grid->addWidget(fps_, 1, 1);
  grid->addWidget(new QLabel(QString::fromUtf8("フレーム数/秒"), sizeBox), 1, 2, 1, 3);
  split_ = new QCheckBox(QString::fromUtf8("１ファイルの保存時間(秒)"), sizeBox);
  minTime_ = new QLineEdit(sizeBox);
  maxTime_ = new QLineEdit(sizeBox);
  grid->addWidget(split_, 2, 0, 1, 2);
  grid->addWidget(minTime_, 2, 2);
  grid->addWidget(new QLabel(QString::fromUtf8("～"), sizeBox), 2, 3);
  grid->addWidget(maxTime_, 2, 4);
  layout->addWidget(sizeBox);
  options_ = new QCheckBox(QString::fromUtf8("ファイル保存形式のオプション設定を行う."), this);
  hideMedia_ = new QCheckBox(QString::fromUtf8("記録部品やｻｳﾝﾄﾞ,MIDI部品は表示しない"), this);
  openAfter_ = new QCheckBox(QString::fromUtf8("保存後にフォルダを開く"), this);
  layout->addWidget(options_);
  layout->addWidget(hideMedia_);
  layout->addWidget(openAfter_);
  const auto [standard, ok, cancel] = AddDialogButtonRow(*layout, this, "標準に戻す");
  // Runs before the connections below exist, so filling the widgets triggers none of them.
  ShowFields();

  // activated fires only on the user's choice, not on setCurrentIndex, so ShowFields cannot loop
  // back here. Only the width and height are refreshed; other entries the user typed stay in their
  // widgets.
  connect(sizes_, &QComboBox::activated, this, [this](int item) {
    form_.SizeSelectCBoxClick(item);
    width_->setText(Text(form_.SaveSizeW));
    height_->setText(Text(form_.SaveSizeH));
  });
  // TakeFields is not called, so whatever the user typed is dropped and replaced by the defaults.
  connect(standard, &QPushButton::clicked, this, [this] {
    form_.SetDefaultBtnClick();
    ShowFields();
  });
  // The entries are copied back first so OKBtnClick checks what is on screen.
  connect(ok, &QPushButton::clicked, this, [this] {
    TakeFields();
    // After the ten-hour warning the dialog stays open.
    if (form_.OKBtnClick()) done(kModalOk);
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // finished fires for done and reject alike, so FormClose runs however the dialog closes,
  // including the cancel button.
  connect(this, &QDialog::finished, this, [this](int) { form_.FormClose(); });
}

void TSaveAVIView::ShowFields() {
  setWindowTitle(Text(form_.Caption));
  width_->setText(Text(form_.SaveSizeW));
  height_->setText(Text(form_.SaveSizeH));
  sizes_->setCurrentIndex(form_.SizeIndex);
  fps_->setValue(form_.Fps);
  split_->setChecked(form_.UseMinMaxTime);
  minTime_->setText(Text(form_.MinTime));
  maxTime_->setText(Text(form_.MaxTime));
  options_->setChecked(form_.SaveOptions);
  hideMedia_->setChecked(form_.HideMedia);
  openAfter_->setChecked(form_.OpenAfterSave);
}

// Text edits go back as raw strings with no checking here; the form has to parse width, height and
// the split times itself.
void TSaveAVIView::TakeFields() {
  form_.SaveSizeW = width_->text().toStdString();
  form_.SaveSizeH = height_->text().toStdString();
  form_.SizeIndex = sizes_->currentIndex();
  form_.Fps = fps_->value();
  form_.UseMinMaxTime = split_->isChecked();
  form_.MinTime = minTime_->text().toStdString();
  form_.MaxTime = maxTime_->text().toStdString();
  form_.SaveOptions = options_->isChecked();
  form_.HideMedia = hideMedia_->isChecked();
  form_.OpenAfterSave = openAfter_->isChecked();
}

// The form is captured by reference in the OK handler, so it must outlive the dialog.
TAviCompressView::TAviCompressView(TAviCompressF& form, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint) {
  setWindowTitle(QString::fromUtf8("ビデオの圧縮"));
  auto* layout = new QVBoxLayout(this);
  auto* list = new QListWidget(this);
  for (const std::string& name : TAviCompressF::Names()) list->addItem(Text(name));
  list->setCurrentRow(form.Index);
  layout->addWidget(list);
  const auto [standard, ok, cancel] = AddDialogButtonRow(*layout, this, nullptr);
  connect(ok, &QPushButton::clicked, this, [this, &form, list] {
    // currentRow is -1 when no row is chosen; std::max turns that into 0, the first coding.
    form.Index = std::max(list->currentRow(), 0);
    done(kModalOk);
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Ties each plain form type to the dialog that shows it.
void RegisterSaveAVIViews() {
  RegisterPanelView<TSaveAVIF, TSaveAVIView>();
  RegisterPanelView<TAviCompressF, TAviCompressView>();
}
