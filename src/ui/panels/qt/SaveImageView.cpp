/*
 * Builds the picture export dialog in one of two layouts, chosen once by the form's MoviePanel:
 * image kinds with transparency, pages, mask and JPEG compression, or movie kinds with a page
 * range and animation settings. ShowFields, TakeFields and ShowEnabling dispatch on MoviePanel to
 * that panel's own methods, because the widgets only the other panel builds stay null. Handlers
 * copy the widgets into the form, run the form's handler, then show the enabling or all fields
 * again. Radio buttons carry their enum values as group ids, so checkedId casts straight back.
 * Registration also registers the AVI and clip dialogs.
 */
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
#include <QSpinBox>
#include <QVBoxLayout>
#include <vector>

#include "platform/ModalResult.h"
#include "platform/qt/PanelViews.h"
#include "ui/panels/MovieExport.h"
#include "ui/panels/SaveImageF.h"
#include "ui/panels/qt/SaveAVIView.h"
#include "ui/panels/qt/SaveClipView.h"
#include "ui/panels/qt/DialogButtonRow.h"
#include "ui/panels/qt/GroupBox.h"

namespace {

// fromStdString reads the form's strings as UTF-8.
QString Text(const std::string& text) { return QString::fromStdString(text); }

// Image kinds in display order; each Kind becomes its radio button's id.
const struct {
  TImageExportKind Kind;
  const char* Caption;
} kKinds[] = {{TImageExportKind::StillGif, "静止画像GIFﾌｧｲﾙ (*.gif)"},
              {TImageExportKind::Bmp, "Bmp画像ﾌｧｲﾙ (*.bmp)"},
              {TImageExportKind::Jpeg, "JPEG画像ﾌｧｲﾙ (*.jpg,*.jpeg)"},
              {TImageExportKind::Icon, "256色ｱｲｺﾝﾌｧｲﾙ (*.ico) [ｻｲｽﾞ 32x32]"},
              {TImageExportKind::Png, "PNG画像ﾌｧｲﾙ(*.png)"}};

// Movie kinds in display order; BuildMoviePanel rewrites the Movie caption after the button is
// made.
const struct {
  TMovieExportKind Kind;
  const char* Caption;
} kMovieKinds[] = {{TMovieExportKind::Movie, "動画ﾌｧｲﾙ(*.wmv)"},
                   {TMovieExportKind::AnimatedGif, "ｱﾆﾒｰｼｮﾝGIFﾌｧｲﾙ (*.gif)　[最大999ﾌﾚｰﾑ]"},
                   {TMovieExportKind::Record, "記録ﾌｧｲﾙ (*.tmr) [専用ﾌﾟﾚｰﾔｰで再生]"}};

// The box of radio buttons choosing the file kind, one per item.
template <typename TKinds>
QButtonGroup* AddKindBox(QVBoxLayout& layout, QDialog* dialog, const TKinds& kinds) {
  // The group belongs to the dialog, and each button's id is the kind's enum value, so button(id)
  // and checkedId map straight to kinds.
  auto* group = new QButtonGroup(dialog);
  std::vector<QWidget*> buttons;
  for (const auto& kind : kinds) buttons.push_back(AddRadioButton(*group, dialog, kind.Caption, static_cast<int>(kind.Kind)));
  AddGroupBox(layout, dialog, "保存ﾌｧｲﾙ形式", buttons, true);
  return group;
}

}  // namespace

TSaveImageView::TSaveImageView(TSaveImageF& form, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint), form_(form) {
  // FormShow runs before MoviePanel is read and before any widget is built.
  form_.FormShow();
  auto* layout = new QVBoxLayout(this);
  if (form_.MoviePanel)
    BuildMoviePanel(*layout);
  else
    BuildImagePanel(*layout);
  const auto [standard, ok, cancel] = AddDialogButtonRow(*layout, this, "標準に戻す");
  ok->setToolTip(QString::fromUtf8("OKﾎﾞﾀﾝ"));
  cancel->setToolTip(QString::fromUtf8("ｷｬﾝｾﾙﾎﾞﾀﾝ"));

  // Runs before the connections below exist, so filling the widgets calls no handler.
  ShowFields();
  // The new kind is copied into the form before FileTypeRBtnClick runs; only the enabling is shown
  // again, so typed entries stay in their widgets.
  connect(kinds_, &QButtonGroup::idClicked, this, [this](int) {
    TakeFields();
    form_.FileTypeRBtnClick();
    ShowEnabling();
  });
  // The conditional picks which index member is written: SizeIndex2 on the movie panel, SizeIndex
  // on the image panel. Showing all fields afterwards rebuilds the size list from the form.
  connect(sizes_, &QComboBox::activated, this, [this](int item) {
    TakeFields();
    (form_.MoviePanel ? form_.SizeIndex2 : form_.SizeIndex) = item;
    form_.SizeSelectCBoxClick(item);
    ShowFields();
  });
  connect(standard, &QPushButton::clicked, this, [this] {
    form_.SetDefaultBtnClick();
    ShowFields();
  });
  // Both panels close with kModalOk once their OK handler returns.
  connect(ok, &QPushButton::clicked, this, [this] {
    TakeFields();
    if (form_.MoviePanel)
      form_.OKBtn2Click();
    else
      form_.OKBtnClick();
    done(kModalOk);
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // finished fires for every way the dialog closes, so FormClose always runs.
  connect(this, &QDialog::finished, this, [this](int) { form_.FormClose(); });
}

// Each dispatcher must follow MoviePanel: the other panel's methods would use null widget
// pointers.
void TSaveImageView::ShowFields() {
  if (form_.MoviePanel)
    ShowMovieFields();
  else
    ShowImageFields();
}

void TSaveImageView::TakeFields() {
  if (form_.MoviePanel)
    TakeMovieFields();
  else
    TakeImageFields();
}

void TSaveImageView::ShowEnabling() {
  if (form_.MoviePanel)
    ShowMovieEnabling();
  else
    ShowImageEnabling();
}

void TSaveImageView::BuildImagePanel(QVBoxLayout& layout) {
  kinds_ = AddKindBox(layout, this, kKinds);
  AddSizeBox(layout, "画像サイズ (GIF,Bmp,JPG,PNG)", "横 X 縦");

  gifTransparent_ = new QCheckBox(QString::fromUtf8("GIFﾌｧｲﾙ透明有効"), this);
  pngTransparent_ = new QCheckBox(QString::fromUtf8("PNGﾌｧｲﾙ透明有効"), this);
  AddGroupBox(layout, this, "透明有効 (GIF,PNG)", {gifTransparent_, pngTransparent_});

  allPages_ = new QCheckBox(QString::fromUtf8("全ﾍﾟｰｼﾞを連番を付けて保存 (xxx_000)"), this);
  mask_ = new QCheckBox(QString::fromUtf8("画像とマスク画像を保存 (xxx_M)"), this);
  AddGroupBox(layout, this, "複数ﾍﾟｰｼﾞとﾏｽｸ画像  (Bmp,JPG,PNG)", {allPages_, mask_}, true);

  compHigh_ = new QLabel(QString::fromUtf8("高品質"), this);
  compLow_ = new QLabel(QString::fromUtf8("高圧縮"), this);
  comp_ = new QSlider(Qt::Horizontal, this);
  // Eleven steps, 0 to 10, stored unchanged as CompPosition.
  comp_->setRange(0, 10);
  comp_->setPageStep(1);
  comp_->setTickPosition(QSlider::TicksBelow);
  AddGroupBox(layout, this, "JPEGﾃﾞｰﾀ圧縮  (JPEG)", {compHigh_, comp_, compLow_});

  hideMedia_ = new QCheckBox(QString::fromUtf8("記録部品やｻｳﾝﾄﾞ,MIDI部品は表示しない"), this);
  openAfter_ = new QCheckBox(QString::fromUtf8("保存後にフォルダを開く"), this);
  layout.addWidget(hideMedia_);
  layout.addWidget(openAfter_);
}

// Movie passes no label, so its row starts at the width edit. The size list starts empty;
// ShowSizeItems fills it.
void TSaveImageView::AddSizeBox(QVBoxLayout& layout, const char* title, const char* label) {
  width_ = new QLineEdit(this);
  height_ = new QLineEdit(this);
  sizes_ = new QComboBox(this);
  std::vector<QWidget*> widgets{width_, new QLabel(QString::fromUtf8("X"), this), height_, sizes_};
  if (label) widgets.insert(widgets.begin(), new QLabel(QString::fromUtf8(label), this));
  AddGroupBox(layout, this, title, widgets);
}

// The blocker holds back the list's signals while it is cleared and refilled. The items come from
// the form's SizeItems each time.
void TSaveImageView::ShowSizeItems(int index) {
  const QSignalBlocker block(sizes_);
  sizes_->clear();
  for (const std::string& item : form_.SizeItems) sizes_->addItem(Text(item));
  sizes_->setCurrentIndex(index);
}

void TSaveImageView::ShowImageFields() {
  // button returns null for an id with no button, and then the check stays where it was.
  if (QAbstractButton* button = kinds_->button(static_cast<int>(form_.ImageKind))) button->setChecked(true);
  width_->setText(Text(form_.SaveSizeW));
  height_->setText(Text(form_.SaveSizeH));
  ShowSizeItems(form_.SizeIndex);
  gifTransparent_->setChecked(form_.GifTransparent);
  pngTransparent_->setChecked(form_.PngTransparent);
  allPages_->setChecked(form_.AllPages);
  mask_->setChecked(form_.ImageAndMask);
  comp_->setValue(form_.CompPosition);
  hideMedia_->setChecked(form_.HideMedia);
  openAfter_->setChecked(form_.OpenAfterSave);
  // Ends with the enabling so a re-shown panel never keeps stale enabled states.
  ShowImageEnabling();
}

void TSaveImageView::TakeImageFields() {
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

// The title is set again on each pass, so a kind change can retitle the dialog; the compression
// labels follow the slider.
void TSaveImageView::ShowImageEnabling() {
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

void TSaveImageView::BuildMoviePanel(QVBoxLayout& layout) {
  kinds_ = AddKindBox(layout, this, kMovieKinds);
  // The board settings choose the movie writer.
  QAbstractButton* movie = kinds_->button(static_cast<int>(TMovieExportKind::Movie));
  // Both the caption and the tooltip take this extension, replacing the caption from kMovieKinds.
  const char* ext = MoviesAsWmv() ? "wmv" : "avi";
  movie->setText(QString::fromUtf8("動画ﾌｧｲﾙ(*.%1)").arg(ext));
  movie->setToolTip(QString::fromUtf8("動画ﾌｧｲﾙ (*.%1)\n動画ファイルとして保存します。").arg(ext));
  AddSizeBox(layout, "画像サイズ", nullptr);

  auto* rangeBox = new QGroupBox(QString::fromUtf8("ページ範囲"), this);
  auto* rangeLayout = new QGridLayout(rangeBox);
  range_ = new QButtonGroup(this);
  const std::pair<TExportPageRange, const char*> ranges[] = {{TExportPageRange::All, "全ページが対象"},
                                                            {TExportPageRange::Shown, "表示中の１ページが対象"},
                                                            {TExportPageRange::Range, "ページ範囲を指定"}};
  // The three range buttons take rows 0 to 2 across three columns; the start and end edits share
  // the next row.
  int row = 0;
  for (const auto& [value, caption] : ranges)
    rangeLayout->addWidget(AddRadioButton(*range_, rangeBox, caption, static_cast<int>(value)), row++, 0, 1, 3);
  startPage_ = new QLineEdit(rangeBox);
  endPage_ = new QLineEdit(rangeBox);
  rangeLayout->addWidget(startPage_, row, 0);
  rangeLayout->addWidget(new QLabel(QString::fromUtf8("～"), rangeBox), row, 1);
  rangeLayout->addWidget(endPage_, row, 2);
  layout.addWidget(rangeBox);

  auto* gifBox = new QGroupBox(QString::fromUtf8("透明有効、ﾌﾚｰﾑ数/秒"), this);
  auto* gifLayout = new QGridLayout(gifBox);
  gifTransparent_ = new QCheckBox(QString::fromUtf8("透過GIFﾌｧｲﾙ(GIFファイルの透明有効)"), gifBox);
  fps_ = new QSpinBox(gifBox);
  fps_->setRange(1, 255);
  loops_ = new QComboBox(gifBox);
  // Editable, so any count can be typed; LoopCount travels as text, shown with setEditText and
  // taken back from currentText.
  loops_->setEditable(true);
  loops_->addItem(QString::fromUtf8("0 (連続)"));
  for (int n = 1; n <= 10; ++n) loops_->addItem(QString::number(n));
  gifLayout->addWidget(gifTransparent_, 0, 0, 1, 4);
  gifLayout->addWidget(fps_, 1, 0);
  gifLayout->addWidget(new QLabel(QString::fromUtf8("ﾌﾚｰﾑ数/秒"), gifBox), 1, 1);
  gifLayout->addWidget(loops_, 1, 2);
  gifLayout->addWidget(new QLabel(QString::fromUtf8("回数"), gifBox), 1, 3);
  layout.addWidget(gifBox);

  openAfter_ = new QCheckBox(QString::fromUtf8("保存後にフォルダを開く"), this);
  layout.addWidget(openAfter_);
}

void TSaveImageView::ShowMovieFields() {
  if (QAbstractButton* button = kinds_->button(static_cast<int>(form_.MovieKind))) button->setChecked(true);
  if (QAbstractButton* button = range_->button(static_cast<int>(form_.PageRange))) button->setChecked(true);
  width_->setText(Text(form_.SaveSizeW2));
  height_->setText(Text(form_.SaveSizeH2));
  ShowSizeItems(form_.SizeIndex2);
  startPage_->setText(Text(form_.StartPageNo));
  endPage_->setText(Text(form_.EndPageNo));
  gifTransparent_->setChecked(form_.GifTransparent2);
  fps_->setValue(form_.Fps);
  // setEditText shows the form's text even when it matches no item.
  loops_->setEditText(Text(form_.LoopCount));
  openAfter_->setChecked(form_.OpenAfterSave2);
  ShowMovieEnabling();
}

void TSaveImageView::TakeMovieFields() {
  form_.MovieKind = static_cast<TMovieExportKind>(kinds_->checkedId());
  form_.PageRange = static_cast<TExportPageRange>(range_->checkedId());
  form_.SaveSizeW2 = width_->text().toStdString();
  form_.SaveSizeH2 = height_->text().toStdString();
  form_.StartPageNo = startPage_->text().toStdString();
  form_.EndPageNo = endPage_->text().toStdString();
  form_.GifTransparent2 = gifTransparent_->isChecked();
  form_.Fps = fps_->value();
  form_.LoopCount = loops_->currentText().toStdString();
  form_.OpenAfterSave2 = openAfter_->isChecked();
}

void TSaveImageView::ShowMovieEnabling() {
  setWindowTitle(Text(form_.Caption));
  // GifTransparentEnabled gates all three animation widgets, not only the checkbox.
  const bool gif = form_.GifTransparentEnabled;
  gifTransparent_->setEnabled(gif);
  fps_->setEnabled(gif);
  loops_->setEnabled(gif);
  // Reads the form's MovieKind, which TakeMovieFields sets before the kind handler runs; only
  // Record has no size.
  const bool sized = form_.MovieKind != TMovieExportKind::Record;
  width_->setEnabled(sized);
  height_->setEnabled(sized);
}

// The export dialog's own view, then the AVI and clip dialogs, both registered here.
void RegisterSaveImageView() {
  RegisterPanelView<TSaveImageF, TSaveImageView>();
  // The movie panel hands movies on to the AVI dialog.
  RegisterSaveAVIViews();
  // The takes' movie and GIF ask for their area first.
  RegisterSaveClipView();
}
