/*
 * A dialog that edits a text part's frame, background, shadow and page settings through
 * TTextBkColorEditF. The constructor builds the controls and connects each editing control to
 * Take, tagged with the kind of change it makes. Take copies every control into the form, calls
 * DataChange, then calls Show. Show writes the form back into the controls with showing_ set, and
 * restarts a 100 ms single-shot timer. As a result, a burst of changes draws the preview only
 * once, when the timer fires.
 */
#include "ui/editors/qt/TextBkColorEditView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "core/Img.h"
#include "platform/ModalResult.h"
#include "platform/qt/PanelViews.h"
#include "platform/qt/QtPictures.h"
#include "ui/editors/qt/ColourBox.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The boxes are editable, so any text can be typed besides the listed items; each is at least 64
// pixels wide.
QComboBox* NumberBox(QWidget* parent, const QStringList& items) {
  auto* box = new QComboBox(parent);
  box->setEditable(true);
  box->addItems(items);
  box->setMinimumWidth(64);
  return box;
}

// Signals are blocked so that writing the text does not fire currentTextChanged, which would call
// Take from inside Show.
void SetText(QComboBox& box, const std::string& text) {
  const QSignalBlocker block(box);
  box.setEditText(Text(text));
}

// kSizes serves the corner box and, with percentages added, the four margin boxes.
const QStringList kSizes = {"0", "1", "2", "3", "4", "5", "10", "15", "20", "25", "30", "40", "50"};
const QStringList kRates = {"255", "192", "128", "64", "0"};

}  // namespace

TTextBkColorEditView::TTextBkColorEditView(TTextBkColorEditF& form, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint), form_(form) {
  setWindowTitle(Text(form_.Caption));
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout();
  layout->addLayout(left);

  auto* frame = new QGroupBox(QString::fromUtf8("枠"), this);
  auto* fg = new QGridLayout(frame);
  frameType_ = new QComboBox(frame);
  frameType_->addItem(QString::fromUtf8("なし"));
  // Item 0 is "なし", followed by 11 numbered frames, so the index matches form_.FrameType directly.
  for (int n = 1; n <= 11; ++n) frameType_->addItem(QString::fromUtf8("枠線") + QString::number(n));
  fg->addWidget(frameType_, 0, 0, 1, 2);
  // The two colour and rate pairs go to grid rows 1 and 2.
  for (int i = 0; i < 2; ++i) {
    frameColour_[static_cast<std::size_t>(i)] = MakeColourBox(frame);
    frameRate_[static_cast<std::size_t>(i)] = NumberBox(frame, kRates);
    fg->addWidget(frameColour_[static_cast<std::size_t>(i)], 1 + i, 0);
    fg->addWidget(frameRate_[static_cast<std::size_t>(i)], 1 + i, 1);
  }
  frameWidth_ = NumberBox(frame, {"1", "2", "3", "4", "5", "10", "15", "20", "25", "30", "40", "50"});
  corner_ = NumberBox(frame, kSizes);
  fg->addWidget(new QLabel(QString::fromUtf8("幅"), frame), 3, 0);
  fg->addWidget(frameWidth_, 3, 1);
  fg->addWidget(new QLabel(QString::fromUtf8("丸"), frame), 4, 0);
  fg->addWidget(corner_, 4, 1);
  // The margin list is the 13 sizes followed by 12 percentages, 25 items in all.
  QStringList marginItems = kSizes;
  for (const char* p : {"1%", "2%", "3%", "4%", "5%", "10%", "15%", "20%", "25%", "30%", "40%", "50%"})
    marginItems.push_back(p);
  fg->addWidget(new QLabel(QString::fromUtf8("余白"), frame), 5, 0);
  // The four margin boxes fill rows 5 to 8, with the "余白" label only on row 5.
  for (int i = 0; i < 4; ++i) {
    margins_[static_cast<std::size_t>(i)] = NumberBox(frame, marginItems);
    fg->addWidget(margins_[static_cast<std::size_t>(i)], 5 + i, 1);
  }
  notSame_ = new QCheckBox(QString::fromUtf8("個別に設定"), frame);
  fg->addWidget(notSame_, 9, 0, 1, 2);
  left->addWidget(frame);

  auto* back = new QGroupBox(QString::fromUtf8("背景・影"), this);
  auto* bg = new QGridLayout(back);
  bkType_ = new QComboBox(back);
  for (const std::string& item : form_.BkTypeItems) bkType_->addItem(Text(item));
  bkColour_ = MakeColourBox(back);
  const QStringList longRates = {"255", "192", "128", "64", "32", "16", "8", "4", "0"};
  bkRate_ = NumberBox(back, longRates);
  textRate_ = NumberBox(back, longRates);
  bkDisp_ = new QComboBox(back);
  bkDisp_->addItems({QString::fromUtf8("拡大表示"), QString::fromUtf8("並べて表示")});
  // The first item, "なし", is text rather than a number; Take stores this box's text as typed,
  // without SizeText.
  shadowLength_ = NumberBox(back, {QString::fromUtf8("なし"), "1", "2", "3", "4", "5", "10", "15", "20", "25", "30",
                                   "40", "50"});
  shadowColour_ = MakeColourBox(back);
  shadowRate_ = NumberBox(back, kRates);
  bg->addWidget(new QLabel(QString::fromUtf8("背景"), back), 0, 0);
  bg->addWidget(bkType_, 0, 1);
  bg->addWidget(bkDisp_, 0, 2);
  bg->addWidget(bkColour_, 1, 1);
  bg->addWidget(bkRate_, 1, 2);
  bg->addWidget(new QLabel(QString::fromUtf8("文字"), back), 2, 0);
  bg->addWidget(textRate_, 2, 2);
  bg->addWidget(new QLabel(QString::fromUtf8("影"), back), 3, 0);
  bg->addWidget(shadowLength_, 3, 1);
  bg->addWidget(shadowColour_, 4, 1);
  bg->addWidget(shadowRate_, 4, 2);

  auto* pages = new QGroupBox(QString::fromUtf8("ﾍﾟｰｼﾞ"), this);
  auto* pg = new QVBoxLayout(pages);
  perPage_ = new QCheckBox(QString::fromUtf8("ﾍﾟｰｼﾞごとに設定を行う"), pages);
  nextPage_ = new QCheckBox(QString::fromUtf8("ｸﾘｯｸで次ページを設定"), pages);
  pageSelect_ = new QComboBox(pages);
  pageSelect_->addItems({QString::fromUtf8("0ページの設定"), QString::fromUtf8("0ページ以外の設定")});
  pg->addWidget(perPage_);
  pg->addWidget(nextPage_);
  pg->addWidget(pageSelect_);

  auto* right = new QVBoxLayout();
  layout->addLayout(right);
  preview_ = new QLabel(this);
  preview_->setFixedSize(220, 220);
  preview_->setAlignment(Qt::AlignCenter);
  preview_->setStyleSheet("background: white; border: 1px solid gray;");
  right->addWidget(preview_);
  right->addWidget(back);
  right->addWidget(pages);
  right->addStretch(1);
  auto* buttons = new QHBoxLayout();
  auto* defaults = new QPushButton(QString::fromUtf8("標準設定に戻す"), this);
  auto* ok = new QPushButton(QString::fromUtf8("OK"), this);
  auto* cancel = new QPushButton(QString::fromUtf8("ｷｬﾝｾﾙ"), this);
  ok->setDefault(true);
  buttons->addWidget(defaults);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  right->addLayout(buttons);

  // Show starts the timer after every refresh. Since it is single-shot, each restart pushes the
  // preview back by 100 ms.
  previewTimer_.setSingleShot(true);
  previewTimer_.setInterval(100);
  connect(&previewTimer_, &QTimer::timeout, this, &TTextBkColorEditView::UpdatePreview);

  // What each control changes, for the form to know which records follow.
  using C = TDecorationControl;
  using TBoxChange = std::pair<QComboBox*, C>;
  // activated fires only on the user's choice, so the writes made in Show do not reach Take
  // through these boxes.
  const TBoxChange chosen[] = {{frameType_, C::Other}, {bkType_, C::Other}, {bkDisp_, C::Other}};
  for (const TBoxChange& entry : chosen)
    connect(entry.first, &QComboBox::activated, this, [this, changed = entry.second] { Take(changed); });
  // A colour list's last entry asks the colour dialog first.
  const TBoxChange colours[] = {{frameColour_[0], C::FrameLook},
                                {frameColour_[1], C::FrameLook},
                                {bkColour_, C::Background},
                                {shadowColour_, C::Shadow}};
  for (const TBoxChange& entry : colours) {
    connect(entry.first, &QComboBox::activated, this, [this, entry](int item) {
      // When ChooseColour returns false, the change is not taken and the form is left as it was.
      if (!ChooseColour(*entry.first, item)) return;
      Take(entry.second);
    });
  }
  std::vector<TBoxChange> typed = {{frameRate_[0], C::FrameLook}, {frameRate_[1], C::FrameLook},
                                   {frameWidth_, C::FrameLook},   {corner_, C::FrameLook},
                                   {bkRate_, C::Background},      {textRate_, C::Other},
                                   {shadowLength_, C::Other},     {shadowRate_, C::Shadow}};
  // The margin boxes are tagged Other.
  for (QComboBox* box : margins_) typed.emplace_back(box, C::Other);
  // currentTextChanged fires on every typed character, so each edit is taken at once. Show writes
  // the result back with the box's signals blocked.
  for (const TBoxChange& entry : typed)
    connect(entry.first, &QComboBox::currentTextChanged, this, [this, changed = entry.second] { Take(changed); });
  // toggled also fires when Show calls setChecked; Take returns at once while showing_ is set.
  connect(notSame_, &QCheckBox::toggled, this, [this] { Take(C::Other); });
  connect(perPage_, &QCheckBox::toggled, this, [this](bool on) {
    if (showing_) return;
    form_.UseOtherPages = on;
    // The form runs its page handler after the flag is set, and Show then enables or disables the
    // page choice to match.
    form_.UseOtherPagesClick();
    Show();
  });
  connect(nextPage_, &QCheckBox::toggled, this, [this](bool on) {
    // This flag is stored only; no form handler runs and the controls are not refreshed.
    if (!showing_) form_.NextPageMouseAction = on;
  });
  connect(pageSelect_, &QComboBox::activated, this, [this](int item) {
    // The form switches to the chosen page's settings, which Show then loads into every control.
    form_.SelectPage(item);
    Show();
  });
  connect(defaults, &QPushButton::clicked, this, [this] {
    form_.SetDefaultBtnClick();
    Show();
  });
  connect(ok, &QPushButton::clicked, this, [this] {
    form_.OkBtnClick();
    // The form's OK handler runs before the dialog closes with kModalOk.
    done(kModalOk);
  });
  // Cancel closes the dialog without calling any form handler.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The controls are first filled here, before the dialog is shown.
  Show();
}

void TTextBkColorEditView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Above the text editor's stay-on-top window that opened it.
  raise();
  // The dialog also takes the keyboard focus, not just the top place.
  activateWindow();
}

void TTextBkColorEditView::Show() {
  showing_ = true;
  frameType_->setCurrentIndex(form_.FrameType);
  for (std::size_t i = 0; i < 2; ++i) {
    SelectColorItem(*frameColour_[i], form_.FrameColors[i]);
    SetText(*frameRate_[i], form_.FrameRates[i]);
  }
  SetText(*frameWidth_, form_.FrameWidth);
  SetText(*corner_, form_.CornerRadius);
  for (std::size_t i = 0; i < 4; ++i) {
    SetText(*margins_[i], form_.Margins[i]);
    // The first margin box is always enabled. The other three are enabled only when
    // NotSameLRTBSize is on, so with it off only the first box can be edited.
    margins_[i]->setEnabled(i == 0 || form_.NotSameLRTBSize);
  }
  notSame_->setChecked(form_.NotSameLRTBSize);
  bkType_->setCurrentIndex(form_.BkType);
  bkDisp_->setCurrentIndex(form_.BkTile ? 1 : 0);
  // The display choice is enabled only when the background type index is above 1.
  bkDisp_->setEnabled(form_.BkType > 1);
  SelectColorItem(*bkColour_, form_.BkColor);
  SetText(*bkRate_, form_.BkRate);
  SetText(*textRate_, form_.TextRate);
  SetText(*shadowLength_, form_.ShadowLength);
  SelectColorItem(*shadowColour_, form_.ShadowColor);
  SetText(*shadowRate_, form_.ShadowRate);
  perPage_->setChecked(form_.UseOtherPages);
  nextPage_->setChecked(form_.NextPageMouseAction);
  pageSelect_->setCurrentIndex(form_.PageSelect);
  pageSelect_->setEnabled(form_.UseOtherPages);
  showing_ = false;
  previewTimer_.start();
}

void TTextBkColorEditView::Take(TDecorationControl changed) {
  if (showing_) return;
  form_.FrameType = frameType_->currentIndex();
  for (std::size_t i = 0; i < 2; ++i) {
    form_.FrameColors[i] = ColourOf(*frameColour_[i]);
    // Rates, widths, the corner radius and the margins pass through the form's RateText and
    // SizeText before they are stored.
    form_.FrameRates[i] = TTextBkColorEditF::RateText(frameRate_[i]->currentText().toStdString());
  }
  form_.FrameWidth = TTextBkColorEditF::SizeText(frameWidth_->currentText().toStdString());
  form_.CornerRadius = TTextBkColorEditF::SizeText(corner_->currentText().toStdString());
  for (std::size_t i = 0; i < 4; ++i)
    form_.Margins[i] = TTextBkColorEditF::SizeText(margins_[i]->currentText().toStdString());
  form_.NotSameLRTBSize = notSame_->isChecked();
  form_.BkType = bkType_->currentIndex();
  form_.BkTile = bkDisp_->currentIndex() != 0;
  form_.BkColor = ColourOf(*bkColour_);
  form_.BkRate = TTextBkColorEditF::RateText(bkRate_->currentText().toStdString());
  form_.TextRate = TTextBkColorEditF::RateText(textRate_->currentText().toStdString());
  form_.ShadowLength = shadowLength_->currentText().toStdString();
  form_.ShadowColor = ColourOf(*shadowColour_);
  form_.ShadowRate = TTextBkColorEditF::RateText(shadowRate_->currentText().toStdString());
  // The tag tells the form which group of settings the change belongs to; Show then displays
  // whatever the form made of it.
  form_.DataChange(changed);
  Show();
}

void TTextBkColorEditView::UpdatePreview() {
  // DrawPreview hands over ownership of the image, which is freed when this method returns.
  const std::unique_ptr<TImg> image = form_.DrawPreview();
  // An empty part keeps the last picture.
  if (!image) return;
  preview_->setPixmap(QPixmap::fromImage(QImageOfPicture(*image)));
}

void RegisterTextBkColorEditView() { RegisterPanelView<TTextBkColorEditF, TTextBkColorEditView>(); }
