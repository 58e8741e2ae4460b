/*
 * Edits a TCameraSettingsF in a Qt dialog. ShowFields copies the form's fields and lists into the
 * controls, rebuilding each list, and TakeFields copies them back only when OK is pressed, just
 * before the form's OKBtnClick. Cancel and the close box leave the fields as they were, apart from
 * what the standard button or the colour list already changed, since those two call the form
 * straight away and then show its fields again.
 */
#include "ui/camera/qt/CameraSettingsView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ModalResult.h"
#include "platform/qt/PanelViews.h"
#include "ui/camera/CameraSettingsF.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }
QString Utf8(const char* text) { return QString::fromUtf8(text); }

// Clears before adding so each call replaces the list; an index of -1 leaves no item current.
void Fill(QComboBox* box, const std::vector<std::string>& items, int index) {
  box->clear();
  for (const std::string& item : items) box->addItem(Text(item));
  box->setCurrentIndex(index);
}

// A colour item's face: a rectangle of the colour in a black frame.
QIcon Swatch(std::uint32_t colour) {
  QPixmap face(28, 14);
  face.fill(Qt::white);
  QPainter painter(&face);
  painter.setPen(Qt::black);
  // Only the low 24 bits are used, read as Qt's 0xRRGGBB, so the swatch is always opaque.
  painter.setBrush(QColor(static_cast<QRgb>(colour & 0xFFFFFF)));
  // The black outline sits one pixel inside the 28x14 white face, leaving a white border round it.
  painter.drawRect(1, 1, 25, 11);
  return QIcon(face);
}

}  // namespace

// Stays on top, with only a title and a close box.
TCameraSettingsView::TCameraSettingsView(TCameraSettingsF& form, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      form_(form) {
  setWindowTitle(Text(form_.Caption));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  devices_ = new QComboBox(this);
  devices_->setToolTip(Utf8(
      "カメラ選択\n使用するカメラデバイスを選択します。指定したカメラが見つからない場合は最初に見つかったカメラが使用されま"
      "す。部品として配置する事で一度に複数のカメラが使えます。"));
  grid->addWidget(devices_, 0, 0, 1, 2);
  mirrorLeftRight_ = new QCheckBox(Utf8("左右反転取込み"), this);
  mirrorLeftRight_->setToolTip(Utf8("左右反転取込み\nカメラからの画像を左右反転して取り込みます。部品の左右反転と異なり"
                                    "取込み中の●が左上に表示されます。"));
  mirrorTopBottom_ = new QCheckBox(Utf8("上下反転取込み"), this);
  mirrorTopBottom_->setToolTip(Utf8("上下反転取込み\nカメラからの画像を上下反転して取り込みます。部品の左右反転と異なり"
                                    "取込み中の●が左上に表示されます。"));
  grid->addWidget(mirrorLeftRight_, 1, 0);
  grid->addWidget(mirrorTopBottom_, 1, 1);
  auto* displayLabel = new QLabel(Utf8("画面上の表示ｻｲｽﾞ"), this);
  display_ = new QComboBox(this);
  display_->setToolTip(Utf8("画面上の表示ｻｲｽﾞ\n画面上の表示ｻｲｽﾞ/取り込み画像ｻｲｽﾞが部品の表示倍率として設定されます。"
                            "全画面以外は部品の選択枠をﾄﾞﾗｯｸﾞして表示ｻｲｽﾞを変更出来ます。"));
  grid->addWidget(displayLabel, 2, 0);
  grid->addWidget(display_, 2, 1);
  auto* captureLabel = new QLabel(Utf8("取り込み画像ｻｲｽﾞ"), this);
  captureLabel->setToolTip(Utf8("取り込み画像ｻｲｽﾞ\nカメラから取り込む画像ｻｲｽﾞを設定します。ｻｲｽﾞは部品の実サイズとして"
                                "設定されます。ｻｲｽﾞが大きい場合は動きが遅くなります。"));
  capture_ = new QComboBox(this);
  capture_->setToolTip(Utf8("取り込み画像ｻｲｽﾞ\nカメラから取り込む画像ｻｲｽﾞを設定します。サイズは部品の実サイズとして"
                            "設定されます。サイズが大きい場合は動きが遅くなります。"));
  grid->addWidget(captureLabel, 3, 0);
  grid->addWidget(capture_, 3, 1);
  matchScreen_ = new QCheckBox(Utf8("画面の縦横比率にサイズを合わせる"), this);
  matchScreen_->setToolTip(Utf8("画面の縦横比率にサイズを合わせる\n画面の縦横比率に合わせて設定した表示サイズと取込"
                                "サイズを自動調整します"));
  grid->addWidget(matchScreen_, 4, 0, 1, 2);
  layout->addLayout(grid);

  auto* group = new QGroupBox(Utf8("●ボタンでの録画動作"), this);
  group->setToolTip(Utf8("●ボタンでの録画動作を設定します。最大1000ページまでの録画が可能です。"));
  auto* recordingGrid = new QGridLayout(group);
  interval_ = new QComboBox(group);
  // Editable so any interval can be typed; the typed text, not an index, is what TakeFields keeps.
  interval_->setEditable(true);
  interval_->setToolTip(Utf8("記録間隔(秒/ﾍﾟｰｼﾞ）\n録画時に記録間隔を設定します。設定した時間ごとに記録が行われます。"
                             "0.01以上の任意の数を設定可能です。実際の記録は記録間隔後の取込み時に行われます。"));
  recording_ = new QComboBox(group);
  recording_->setToolTip(Utf8("録画の画像ｻｲｽﾞ\n録画時に保存する画像ｻｲｽﾞを設定します。取込みｻｲｽﾞより小さなｻｲｽﾞにする"
                              "ことでﾃﾞｰﾀ量を少なく出来ます。"));
  recordingGrid->addWidget(new QLabel(Utf8("記録間隔(秒/ﾍﾟｰｼﾞ）"), group), 0, 0);
  recordingGrid->addWidget(interval_, 0, 1);
  recordingGrid->addWidget(new QLabel(Utf8("録画の画像ｻｲｽﾞ"), group), 1, 0);
  recordingGrid->addWidget(recording_, 1, 1);
  layout->addWidget(group);

  auto* colourRow = new QHBoxLayout;
  transparent_ = new QCheckBox(Utf8("指定した色を透明にする"), this);
  transparent_->setToolTip(Utf8("指定した色を透明化\n指定した色と近い色を透明や半透明にします。カメラからの画像が透明や"
                                "半透明で表示されます。"));
  colours_ = new QComboBox(this);
  colours_->setToolTip(Utf8("色を設定します。"));
  colourRow->addWidget(transparent_);
  colourRow->addWidget(colours_);
  layout->addLayout(colourRow);

  auto* buttons = new QHBoxLayout;
  auto* standard = new QPushButton(Utf8("標準設定"), this);
  standard->setToolTip(Utf8("標準設定\n標準設定に戻します。"));
  auto* ok = new QPushButton(Utf8("OK"), this);
  ok->setToolTip(Utf8("OKボタン"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(Utf8("キャンセル"), this);
  cancel->setToolTip(Utf8("キャンセルボタン\nこのﾀﾞｲｱﾛｸﾞを閉じて、戻ります。"));
  buttons->addWidget(standard);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  connect(standard, &QPushButton::clicked, this, [this] {
    // The form's defaults replace every control, edits not yet taken included.
    form_.SetDefaultBtnClick();
    ShowFields();
  });
  connect(colours_, &QComboBox::activated, this, [this](int item) {
    form_.TrColorComboBoxChange(item);
    // The list is built again so it shows the ColourTag and ColourItem the change left.
    FillColours();
  });
  connect(ok, &QPushButton::clicked, this, [this] {
    // The controls go into the form before OKBtnClick so it works on what is shown.
    TakeFields();
    form_.OKBtnClick();
    done(kModalOk);
  });
  connect(cancel, &QPushButton::clicked, this, [this] { done(kModalCancel); });
  ShowFields();
}

void TCameraSettingsView::ShowFields() {
  Fill(devices_, form_.Devices, form_.DeviceItem);
  mirrorLeftRight_->setChecked(form_.MirrorLeftRight);
  mirrorTopBottom_->setChecked(form_.MirrorTopBottom);
  Fill(display_, form_.DisplayItems, form_.DisplayItem);
  Fill(capture_, form_.CaptureItems, form_.CaptureItem);
  matchScreen_->setChecked(form_.MatchScreen);
  // The preset intervals get no current item; the form's own text, which need not be a preset, is
  // put in the edit field.
  Fill(interval_, TCameraSettingsF::IntervalItemTexts(), -1);
  interval_->setEditText(Text(form_.Interval));
  Fill(recording_, TCameraSettingsF::RecordingItemTexts(), form_.RecordingItem);
  transparent_->setChecked(form_.Transparent);
  FillColours();
}

void TCameraSettingsView::FillColours() {
  colours_->clear();
  for (int i = 0; i < TCameraSettingsF::kChooseColourItem; ++i)
    colours_->addItem(Swatch(TCameraSettingsF::PureColour(i)), QString());
  colours_->addItem(Swatch(form_.ColourTag), Utf8("設定"));
  colours_->setCurrentIndex(form_.ColourItem);
}

void TCameraSettingsView::TakeFields() {
  // A list with no current item gives -1, stored as the first camera.
  form_.DeviceItem = std::max(devices_->currentIndex(), 0);
  form_.MirrorLeftRight = mirrorLeftRight_->isChecked();
  form_.MirrorTopBottom = mirrorTopBottom_->isChecked();
  // These indices are stored as they are, -1 included.
  form_.DisplayItem = display_->currentIndex();
  form_.CaptureItem = capture_->currentIndex();
  form_.MatchScreen = matchScreen_->isChecked();
  form_.Interval = interval_->currentText().toStdString();
  form_.RecordingItem = recording_->currentIndex();
  // The colour item is not read back here; it reaches the form through TrColorComboBoxChange.
  form_.Transparent = transparent_->isChecked();
}

// Escape and the close box end the same way as Cancel.
void TCameraSettingsView::reject() { done(kModalCancel); }

void RegisterCameraSettingsView() { RegisterPanelView<TCameraSettingsF, TCameraSettingsView>(); }
