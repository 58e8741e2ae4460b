/*
 * Builds the image-effect dialog and keeps it in step with the form's WorkEffect. Numbers and
 * Check create a widget and record it beside a pointer to the WorkEffect field it edits. Show
 * copies those fields into the widgets with signals blocked, and Take copies the widgets back and
 * notifies the form. Both Show and Take restart a single-shot 100 ms timer, so a burst of changes
 * leads to one UpdatePreview. UpdatePreview runs the form's preview and ends the dialog if the
 * form has closed meanwhile.
 */
#include "ui/editors/qt/EffectEditView.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/Img.h"
#include "model/Obj.h"
#include "platform/ModalResult.h"
#include "platform/qt/PanelViews.h"
#include "platform/qt/QtPictures.h"
#include "ui/editors/qt/ColourBox.h"

namespace {

QString Text(const char* text) { return QString::fromUtf8(text); }

// The range includes both ends; for example Range(1, 3) gives "1", "2" and "3".
QStringList Range(int from, int to) {
  QStringList items;
  for (int i = from; i <= to; ++i) items.push_back(QString::number(i));
  return items;
}

constexpr int kPreviewSide = 255;

}  // namespace

TEffectEditView::TEffectEditView(TEffectEditF& form, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint), form_(form) {
  setWindowTitle(QString::fromStdString(form_.Caption));
  TEffect& e = form_.WorkEffect;
  auto* layout = new QHBoxLayout(this);

  auto* left = new QVBoxLayout();
  layout->addLayout(left);
  auto* scroll = new QScrollArea(this);
  scroll->setFixedSize(kPreviewSide, kPreviewSide);
  scroll->setAlignment(Qt::AlignCenter);
  // The label is created without a parent because setWidget takes it into the scroll area.
  preview_ = new QLabel;
  // Scaled contents let the zoom work by resizing the label in UpdatePreview, with no need to
  // rescale the pixmap.
  preview_->setScaledContents(true);
  scroll->setWidget(preview_);
  left->addWidget(scroll);
  updating_ = new QLabel(Text("画像更新中"), this);
  left->addWidget(updating_);
  auto* zoomRow = new QHBoxLayout();
  zoomRow->addWidget(new QLabel(Text("表示倍率"), this));
  zoom_ = new QComboBox(this);
  // Zoom index i stands for a factor of i + 1, so "標準" is 1.
  for (const char* item : {"標準", "２倍", "３倍", "４倍", "５倍", "６倍", "７倍", "８倍"}) zoom_->addItem(Text(item));
  zoomRow->addWidget(zoom_);
  left->addLayout(zoomRow);
  auto* buttons = new QHBoxLayout();
  auto* ok = new QPushButton(Text("OK"), this);
  auto* cancel = new QPushButton(Text("ｷｬﾝｾﾙ"), this);
  ok->setDefault(true);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  left->addLayout(buttons);
  left->addStretch(1);

  tabs_ = new QTabWidget(this);
  layout->addWidget(tabs_);

  auto* first = new QWidget(tabs_);
  auto* fg = new QGridLayout(first);
  // Check and Numbers record each binding as they create the widget, so the order here affects
  // only the layout.
  fg->addWidget(Check(first, "枠を付ける", &e.FrameOn), 0, 0, 1, 2);
  fg->addWidget(new QLabel(Text("外幅"), first), 1, 0);
  fg->addWidget(Numbers(first, Range(0, 10), &e.FrameOuterWidth), 1, 1);
  fg->addWidget(new QLabel(Text("内幅"), first), 1, 2);
  fg->addWidget(Numbers(first, Range(0, 10), &e.FrameInnerWidth), 1, 3);
  fg->addWidget(new QLabel(Text("立体"), first), 2, 0);
  fg->addWidget(Numbers(first, {"0", "20", "40", "60", "80", "100", "-20", "-40", "-60", "-80", "-100"}, &e.FrameLight),
                2, 1);
  fg->addWidget(new QLabel(Text("ぼかし"), first), 2, 2);
  fg->addWidget(Numbers(first, Range(0, 10), &e.FrameBlur), 2, 3);
  fg->addWidget(Check(first, "色の指定", &e.FrameColorSet), 3, 0);
  frameColour_ = MakeColourBox(first);
  fg->addWidget(frameColour_, 3, 1);
  fg->addWidget(Check(first, "内部を透明にする", &e.FrameHollow), 3, 2, 1, 2);
  fg->addWidget(Check(first, "影を付ける", &e.ShadowOn), 4, 0, 1, 2);
  fg->addWidget(new QLabel(Text("角度"), first), 5, 0);
  fg->addWidget(Numbers(first, {"0", "45", "90", "135", "180", "225", "270", "305"}, &e.ShadowAngle), 5, 1);
  fg->addWidget(new QLabel(Text("距離"), first), 5, 2);
  fg->addWidget(Numbers(first, Range(1, 15), &e.ShadowDistance), 5, 3);
  fg->addWidget(new QLabel(Text("濃さ"), first), 6, 0);
  fg->addWidget(Numbers(first, {"255", "224", "192", "160", "128", "96", "64", "32"}, &e.ShadowOpacity), 6, 1);
  fg->addWidget(Check(first, "色の指定", &e.ShadowColorSet), 7, 0);
  shadowColour_ = MakeColourBox(first);
  fg->addWidget(shadowColour_, 7, 1);
  fg->addWidget(Check(first, "画像をぼかす", &e.BlurOn), 8, 0, 1, 2);
  fg->addWidget(new QLabel(Text("半径"), first), 9, 0);
  fg->addWidget(Numbers(first, Range(1, 10), &e.BlurRadius), 9, 1);
  // The rate list is -1 followed by 1 through 10.
  QStringList rates = Range(1, 10);
  rates.push_front("-1");
  fg->addWidget(new QLabel(Text("割合"), first), 9, 2);
  fg->addWidget(Numbers(first, rates, &e.BlurRate), 9, 3);
  auto* resetEffect = new QPushButton(Text("初期値に戻す"), first);
  fg->addWidget(resetEffect, 10, 0, 1, 2);
  tabs_->addTab(first, Text("枠,影,ぼかし"));

  // The tabs are added in the order 0, 1 and 2, which is the index kept in form_.Tab.
  colorMode_ = BarsTab("色,明るさ", "色や明るさなどを変更する", &e.ColorOn,
                       {"透明度、赤、青、緑を増減する", "透明度、赤、青、緑の倍率を変更する", "色を変更する",
                        "色の鮮やかさを変更する", "明るさを変更する"},
                       colorBars_, [this] { form_.ResetColorBtnClick(); });
  transKind_ = BarsTab("変形", "画像の変形を行なう", &e.DeformOn, {"台形に変形する", "斜めに変形する", "波形に変形する"},
                       transBars_, [this] { form_.ResetTransBtnClick(); });

  previewTimer_.setSingleShot(true);
  previewTimer_.setInterval(100);
  connect(&previewTimer_, &QTimer::timeout, this, &TEffectEditView::UpdatePreview);
  for (QComboBox* box : {shadowColour_, frameColour_}) {
    // On cancel, ChooseColour returns nothing and no change is taken. Otherwise the box's tag
    // already holds the new colour, which Take reads through ColourOf.
    connect(box, &QComboBox::activated, this, [this, box](int item) {
      if (!ChooseColour(*box, item)) return;
      Take();
    });
  }
  for (QComboBox* box : {colorMode_, transKind_}) {
    // Both modes are written whatever box changed. Take and SelectDataChange come before Show,
    // because the labels and ranges of the bars depend on the mode that was picked.
    connect(box, &QComboBox::activated, this, [this] {
      form_.WorkEffect.ColorMode = colorMode_->currentIndex();
      form_.WorkEffect.DeformMode = transKind_->currentIndex();
      Take();
      form_.SelectDataChange();
      Show();
    });
  }
  connect(zoom_, &QComboBox::activated, this, [this] { Show(); });
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int tab) { form_.Tab = tab; });
  connect(resetEffect, &QPushButton::clicked, this, [this] {
    form_.ResetEffectBtnClick();
    Show();
  });
  connect(ok, &QPushButton::clicked, this, [this] {
    // The timer is stopped so that no preview starts after OK. The dialog closes only when the
    // form reports Closed, so the form can keep it open.
    previewTimer_.stop();
    form_.OkBtnClick();
    if (form_.Closed) done(kModalOk);
  });
  connect(cancel, &QPushButton::clicked, this, [this] {
    previewTimer_.stop();
    form_.CancelBtnClick();
    reject();
  });

  // Without a target part the fit stays at 1. Otherwise it is fitted to a square 4 pixels smaller
  // than the preview, 251 by 251.
  fitScale_ = 1;
  if (TObj* part = form_.TargetPart.Get())
    fitScale_ = TEffectEditF::FittingScale(kPreviewSide - 4, kPreviewSide - 4, part->Width, part->Height);
  // The tab is restored before the first Show, which fills every widget and starts the first
  // preview.
  tabs_->setCurrentIndex(form_.Tab);
  Show();
}

// currentTextChanged fires for each keystroke in the editable box, so every typed character
// updates the field through Take.
QComboBox* TEffectEditView::Numbers(QWidget* parent, const QStringList& items, std::int32_t* field) {
  auto* box = new QComboBox(parent);
  box->setEditable(true);
  box->addItems(items);
  box->setMinimumWidth(60);
  numbers_.emplace_back(box, field);
  connect(box, &QComboBox::currentTextChanged, this, [this] { Take(); });
  return box;
}

QCheckBox* TEffectEditView::Check(QWidget* parent, const char* caption, bool* field) {
  auto* box = new QCheckBox(Text(caption), parent);
  checks_.emplace_back(box, field);
  connect(box, &QCheckBox::toggled, this, [this] { Take(); });
  return box;
}

QComboBox* TEffectEditView::BarsTab(const char* title, const char* switchCaption, bool* on,
                                    std::initializer_list<const char*> modes, std::array<TBarRow, 4>& rows,
                                    const std::function<void()>& reset) {
  auto* tab = new QWidget(tabs_);
  auto* grid = new QGridLayout(tab);
  grid->addWidget(Check(tab, switchCaption, on), 0, 0, 1, 3);
  auto* mode = new QComboBox(tab);
  for (const char* item : modes) mode->addItem(Text(item));
  grid->addWidget(mode, 1, 0, 1, 3);
  Bars(tab, grid, 2, rows);
  auto* resetButton = new QPushButton(Text("初期値に戻す"), tab);
  grid->addWidget(resetButton, 6, 0, 1, 3);
  tabs_->addTab(tab, Text(title));
  connect(resetButton, &QPushButton::clicked, this, [this, reset] {
    reset();
    Show();
  });
  return mode;
}

// The four rows go on grid rows row to row + 3. Their captions and ranges stay empty until Show
// fills them for the current mode.
void TEffectEditView::Bars(QWidget* parent, QGridLayout* grid, int row, std::array<TBarRow, 4>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    TBarRow& r = rows[i];
    r.Label = new QLabel(parent);
    r.Bar = new QSlider(Qt::Horizontal, parent);
    r.Bar->setSingleStep(1);
    r.Bar->setPageStep(10);
    r.Shown = new QLineEdit(parent);
    r.Shown->setReadOnly(true);
    r.Shown->setFixedWidth(48);
    grid->addWidget(r.Label, row + static_cast<int>(i), 0);
    grid->addWidget(r.Bar, row + static_cast<int>(i), 1);
    grid->addWidget(r.Shown, row + static_cast<int>(i), 2);
    connect(r.Bar, &QSlider::valueChanged, this, [this] { Take(); });
  }
}

// Signals are blocked for each widget as it is set, and showing_ also stops the Take calls of the
// colour and mode boxes, so filling does not write half-shown values back.
void TEffectEditView::Show() {
  showing_ = true;
  const TEffect& e = form_.WorkEffect;
  for (auto& [box, field] : numbers_) {
    const QSignalBlocker block(box);
    box->setEditText(QString::number(*field));
  }
  for (auto& [box, field] : checks_) {
    const QSignalBlocker block(box);
    box->setChecked(*field);
  }
  SelectColorItem(*shadowColour_, e.ShadowColor);
  SelectColorItem(*frameColour_, e.FrameColor);
  colorMode_->setCurrentIndex(e.ColorMode);
  transKind_->setCurrentIndex(e.DeformMode);
  const auto fill = [](std::array<TBarRow, 4>& rows, const std::array<TEffectEditF::TBar, 4>& bars,
                       const std::array<double, 4>& values) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const QSignalBlocker block(rows[i].Bar);
      rows[i].Label->setText(Text(bars[i].Label));
      // The range is set before the value so the value is not clamped to the previous mode's
      // range. The shown text reads back the slider, so with range 0 to 100 a value of 150 shows
      // as 100, and 2.7 is cut to 2.
      rows[i].Bar->setRange(bars[i].Min, bars[i].Max);
      rows[i].Bar->setValue(static_cast<int>(values[i]));
      rows[i].Shown->setText(QString::number(rows[i].Bar->value()));
    }
  };
  fill(colorBars_, TEffectEditF::ColorBars(e.ColorMode), e.ColorParams);
  fill(transBars_, TEffectEditF::TransBars(e.DeformMode), e.DeformParams);
  showing_ = false;
  // The scale is the fit times the zoom factor, kept within 0.01 to 5. For example a fit of 0.5 at
  // index 3 gives 2.0, and a fit of 2 at index 4 gives 10, which is cut to 5.
  form_.PreviewScale = std::clamp(fitScale_ * (zoom_->currentIndex() + 1), 0.01, 5.0);
  updating_->setVisible(true);
  previewTimer_.start();
}

// Every bound field is rewritten on each call, not only the one that changed, and NumberOf turns
// each box's text into the field's number.
void TEffectEditView::Take() {
  if (showing_) return;
  TEffect& e = form_.WorkEffect;
  for (auto& [box, field] : numbers_) *field = TEffectEditF::NumberOf(box->currentText().toStdString());
  for (auto& [box, field] : checks_) *field = box->isChecked();
  e.ShadowColor = ColourOf(*shadowColour_);
  e.FrameColor = ColourOf(*frameColour_);
  // The bars of both tabs are copied, whatever tab is shown, and their read-only texts follow the
  // slider values.
  for (std::size_t i = 0; i < 4; ++i) {
    e.ColorParams[i] = colorBars_[i].Bar->value();
    e.DeformParams[i] = transBars_[i].Bar->value();
    colorBars_[i].Shown->setText(QString::number(colorBars_[i].Bar->value()));
    transBars_[i].Shown->setText(QString::number(transBars_[i].Bar->value()));
  }
  form_.ParamDataChange();
  updating_->setVisible(true);
  previewTimer_.start();
}

void TEffectEditView::UpdatePreview() {
  const std::unique_ptr<TImg> image = form_.RunPreview();
  // Running the preview can leave the form closed. The dialog then ends with OK or Cancel as the
  // form recorded it, and any picture is dropped.
  if (form_.Closed) {
    done(form_.OkPressed ? kModalOk : kModalCancel);
    return;
  }
  // A preview asked for during this one runs after it.
  if (form_.PreviewWanted) previewTimer_.start();
  // The busy label is hidden only when no further run is pending.
  if (!previewTimer_.isActive()) updating_->setVisible(false);
  // An empty part keeps the last picture.
  if (!image) return;
  preview_->setPixmap(QPixmap::fromImage(QImageOfPicture(*image)));
  // The label size is the image size times the scale, at least 1 pixel; for example a 200 by 100
  // image at 1.5 gives 300 by 150.
  preview_->resize(std::max(1, static_cast<int>(image->Width * form_.PreviewScale)),
                   std::max(1, static_cast<int>(image->Height * form_.PreviewScale)));
}

void TEffectEditView::closeEvent(QCloseEvent* event) {
  // The form can refuse the close, in which case the event is ignored and the dialog stays open.
  if (!form_.FormCloseQuery()) {
    event->ignore();
    return;
  }
  previewTimer_.stop();
  form_.FormClose();
  QDialog::closeEvent(event);
}

void RegisterEffectEditView() { RegisterPanelView<TEffectEditF, TEffectEditView>(); }
