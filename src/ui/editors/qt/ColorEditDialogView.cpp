/*
 * Edits a colour through a Qt dialog over a TColorEditDialogF that holds every colour, target and
 * option. Three tabs, samples, RGB and HSB, each carry a picture, an eyedropper button, current
 * and old swatches and three value edits; mode 2 adds a side column of target buttons, option
 * boxes and an opacity slider with its edit. Each control calls the form and then Refresh, which
 * copies the form into the visible tab and the side column while refreshing_ is set, so handlers
 * that test it ignore those writes. The eyedropper grabs the mouse until a release, and show and
 * hide pass the active tab to and from the form.
 */
#include "ui/editors/qt/ColorEditDialogView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QSlider>
#include <algorithm>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/MainForRun.h"
#include "app/qt/KeyCodes.h"
#include "app/KeyRouting.h"
#include "core/Img.h"
#include "platform/Desktop.h"
#include "platform/qt/PanelViews.h"
#include "ui/panels/qt/DialogButtonRow.h"

namespace {

QString Text(const char* text) { return QString::fromUtf8(text); }

// The tabs in the order the form shows them.
constexpr TColourSheet kTabSheets[3] = {TColourSheet::Samples, TColourSheet::Rgb, TColourSheet::Hsb};
// A sheet missing from the table falls back to the first tab.
int TabOf(TColourSheet sheet) {
  for (int i = 0; i < 3; ++i)
    if (kTabSheets[i] == sheet) return i;
  return 0;
}
// The enum value indexes the per-sheet arrays and is independent of the tab position; the loops
// over 0 to 2 in eventFilter and the OK handler treat these values as the three sheets.
int Index(TColourSheet sheet) { return static_cast<int>(sheet); }

// Only the low 24 bits are printed, as six lowercase hex digits padded with zeros; for example
// 0x12FF0000 becomes #ff0000.
void Paint(QLabel& swatch, std::int32_t colour) {
  swatch.setStyleSheet(QString("background-color: #%1; border: 1px solid gray;")
                           .arg(static_cast<uint>(colour) & 0xFFFFFF, 6, 16, QChar('0')));
}

// The colour of one screen pixel, 0x00RRGGBB; none when the screen cannot be read.
std::optional<std::uint32_t> ScreenPixel(QPoint at) {
  TImg pixel(1, 1);
  // The rectangle runs from the point to one past it, so a single pixel is read; a failed grab and
  // an empty image both answer none.
  if (!CurrentDesktop().GrabScreen({at.x(), at.y(), at.x() + 1, at.y() + 1}, pixel).ok || !pixel.HasPixels())
    return std::nullopt;
  return pixel.Pixels[0] & 0xFFFFFF;
}

// The sample grid: ClientWidth / 11 columns of 10-pixel cells with lines.
class TSampleGrid : public QWidget {
 public:
  TSampleGrid(QWidget* parent, TColorEditDialogF& dialog, std::function<void()> changed)
      : QWidget(parent), dialog_(dialog), changed_(std::move(changed)) {
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // The grid is laid out again on each paint, so the columns follow the widget's current width;
    // mousePressEvent uses the columns from the last layout.
    dialog_.LayOutGrid(width());
    const int columns = dialog_.GridColumns();
    if (columns <= 0) return;
    QPainter painter(this);
    painter.fillRect(rect(), Qt::gray);
    for (int row = 0; row < dialog_.GridRows(); ++row)
      for (int column = 0; column < columns; ++column) {
        const int index = column + row * columns;
        // Each cell is 10 pixels on an 11-pixel pitch, leaving a one-pixel gray line before it;
        // cell (2, 1) spans x 23 to 32 and y 12 to 21.
        const QRect cell(column * 11 + 1, row * 11 + 1, 10, 10);
        painter.fillRect(cell, QColor::fromRgb(dialog_.CellColour(index)));
        // The selected sample gets three nested outlines, white, mid grey and black, each one
        // pixel further in.
        if (index == dialog_.SampleIndex) {
          painter.setPen(Qt::white);
          painter.drawRect(cell.adjusted(0, 0, -1, -1));
          painter.setPen(QColor(0x80, 0x80, 0x80));
          painter.drawRect(cell.adjusted(1, 1, -2, -2));
          painter.setPen(Qt::black);
          painter.drawRect(cell.adjusted(2, 2, -3, -3));
        }
      }
  }
  void mousePressEvent(QMouseEvent* event) override {
    const int columns = dialog_.GridColumns();
    if (columns <= 0 || event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    // The gridline left of or above a cell maps to that cell: x 11 gives column 1, whose cell
    // starts at 12. With 12 columns, a click at (34, 12) picks column 3, row 1, index 15.
    const int column = at.x() / 11, row = at.y() / 11;
    // Clicks right of the last column or below the last row are dropped.
    if (column >= columns || row >= dialog_.GridRows()) return;
    dialog_.SelectSampleCell(column + row * columns);
    changed_();
  }

 private:
  TColorEditDialogF& dialog_;
  std::function<void()> changed_;
};

}  // namespace

// ---- The picture ----

TSheetPictureWidget::TSheetPictureWidget(QWidget* parent, std::function<std::optional<TSheetPicture>(int, int)> draw)
    : QWidget(parent), draw_(std::move(draw)) {
  setMinimumSize(136, 125);
}

void TSheetPictureWidget::paintEvent(QPaintEvent*) {
  if (const auto picture = draw_(width(), height())) {
    // Each picture row of Width pixels is copied from the row-major Pixels buffer into the
    // matching scanline.
    QImage image(picture->Width, picture->Height, QImage::Format_RGB32);
    for (int y = 0; y < picture->Height; ++y)
      std::copy_n(picture->Pixels.data() + static_cast<std::size_t>(y) * picture->Width, picture->Width,
                  reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
    last_ = image;
  }
  // A picture too small to draw keeps the last one.
  QPainter painter(this);
  if (!last_.isNull()) painter.drawImage(0, 0, last_);
}

void TSheetPictureWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && Pressed) Pressed(event->position().toPoint().x(), event->position().toPoint().y());
}

void TSheetPictureWidget::mouseMoveEvent(QMouseEvent* event) {
  if (Moved)
    Moved(event->position().toPoint().x(), event->position().toPoint().y(), event->buttons() & Qt::LeftButton);
}

void TSheetPictureWidget::mouseReleaseEvent(QMouseEvent*) {
  if (Released) Released();
}

// ---- The dialog ----

TColorEditDialogView::TColorEditDialogView(TColorEditDialogF& dialog, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint), dialog_(dialog) {
  setWindowTitle(QString::fromStdString(dialog_.Caption));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  layout->addLayout(top);
  tabs_ = new QTabWidget(this);
  tabs_->addTab(BuildSheet(TColourSheet::Samples), Text("色ｻﾝﾌﾟﾙ"));
  tabs_->addTab(BuildSheet(TColourSheet::Rgb), Text("RGB"));
  tabs_->addTab(BuildSheet(TColourSheet::Hsb), Text("HSB"));
  top->addWidget(tabs_);
  connect(tabs_, &QTabWidget::currentChanged, this, [this] {
    // The visible sheet is stored in the form before Refresh, which reads and fills only that
    // sheet's controls.
    dialog_.ActiveSheet = VisibleSheet();
    Refresh();
  });

  // Only mode 2 builds the side column; otherwise its controls are never created, and Refresh
  // tests their pointers before use.
  if (dialog_.Mode == 2) {
    auto* side = new QVBoxLayout();
    top->addLayout(side);
    const auto& targets = dialog_.Targets();
    // A group of their own: left to the dialog as their parent, the target
    // buttons would count the sheets' channel buttons (the dialog's
    // grandchildren) as theirs and never untick one another.
    auto* group = new QButtonGroup(this);
    for (std::size_t i = 0; i < targets_.size(); ++i) {
      // At most targets_.size() buttons are made, fewer when the form lists fewer targets; the
      // remaining slots get no button, and Refresh checks for that.
      if (i >= targets.size()) break;
      targets_[i] = new QRadioButton(Text(TColorEditDialogF::TargetName(targets[i])), this);
      group->addButton(targets_[i]);
      side->addWidget(targets_[i]);
      connect(targets_[i], &QRadioButton::toggled, this, [this, i](bool on) {
        // toggled fires for the button turned off as well; only the newly checked one acts, and
        // not while Refresh is checking the form's target.
        if (!on || refreshing_) return;
        dialog_.SelectTarget(static_cast<int>(i));
        Refresh();
      });
    }
    oneHue_ = new QCheckBox(Text("一色"), this);
    oneHue_->setToolTip(Text("一色\n全ての画素に同じ色相を設定します。ﾁｪｯｸなし時は元画像との差を画素ごとに加算します。彩度と明度については常に画素ごとに加算します。"));
    side->addWidget(oneHue_);
    connect(oneHue_, &QCheckBox::toggled, this, [this](bool on) {
      if (refreshing_) return;
      dialog_.OneColorCBoxClick(on);
      Refresh();
    });
    transparent_ = new QCheckBox(Text("透明"), this);
    transparent_->setToolTip(Text("透明\n対象の色設定や描画を透明にします。"));
    side->addWidget(transparent_);
    auto* rate = new QGroupBox(Text("透明度"), this);
    rate->setToolTip(Text("透明度\n画像部品の場合は画像の透明度、それ以外は部品の透明度を設定します。255で不透明、128で半透明、0で完全に透明です。"));
    auto* rateLayout = new QHBoxLayout(rate);
    trSlider_ = new QSlider(Qt::Vertical, rate);
    trSlider_->setRange(0, 255);
    trSlider_->setPageStep(32);
    trSlider_->setTickInterval(16);
    trSlider_->setTickPosition(QSlider::TicksBothSides);
    // Positions count down from opaque, so position 0 is drawn at the top
    // and the arrow keys and wheel move the thumb the way they point.
    trSlider_->setInvertedAppearance(true);
    trSlider_->setInvertedControls(true);
    trEdit_ = new QLineEdit(rate);
    trEdit_->setFixedWidth(40);
    rateLayout->addWidget(trSlider_);
    rateLayout->addWidget(trEdit_);
    side->addWidget(rate);
    backToClear_ = new QPushButton(Text("背景色を透明化"), this);
    backToClear_->setToolTip(Text("背景色を透明化\n背景色（通常は白）を透明にします。"));
    side->addWidget(backToClear_);
    connect(backToClear_, &QPushButton::clicked, this, [this] {
      dialog_.BackColotToTrColorBtnClick();
      Refresh();
    });
    side->addStretch(1);
    // The slider's top is opaque.
    connect(trSlider_, &QSlider::valueChanged, this, [this](int position) {
      if (refreshing_) return;
      // The position is turned back into an opacity: position 0 sends 255, position 127 sends 128.
      dialog_.TrTrackBarChange(255 - position);
      Refresh();
    });
    // The typed opacity reaches the form only through the slider: TrEditDone sets the slider,
    // whose valueChanged handler calls TrTrackBarChange.
    connect(trEdit_, &QLineEdit::editingFinished, this, &TColorEditDialogView::TrEditDone);
    trEdit_->installEventFilter(this);
    connect(transparent_, &QCheckBox::toggled, this, [this](bool on) {
      if (refreshing_) return;
      dialog_.Tr0CheckBoxClick(on);
      Refresh();
    });
  }

  const auto [standard, ok, cancel] = AddDialogButtonRow(*layout, this, nullptr);
  connect(ok, &QPushButton::clicked, this, [this] {
    // An edit still holding focus is committed through EditDone first, so a value typed but not
    // yet confirmed is part of what OKBtnClick sees.
    for (int sheet = 0; sheet < 3; ++sheet)
      for (int i = 0; i < 3; ++i)
        if (edits_[sheet][i] && edits_[sheet][i]->hasFocus()) EditDone(sheet, i);
    dialog_.OKBtnClick();
    done(kModalOk);
  });
  // キャンセル runs QDialog::reject directly; the form learns of the close only through hideEvent's
  // FormHide.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  // The eyedropper needs a screen it can read.
  TImg probe(1, 1);
  const TScreenGrab grab = CurrentDesktop().GrabScreen({0, 0, 1, 1}, probe);
  for (QPushButton* button : spoid_) {
    button->setEnabled(grab.ok);
    button->setToolTip(grab.ok ? Text("色の所得\n色をｽﾎﾟｲﾄﾞで取りこみます。") : QString::fromStdString(grab.failure));
  }
}

// Fills the sheet's slot at Index(sheet) in every per-sheet array and answers the page for the
// tab.
QWidget* TColorEditDialogView::BuildSheet(TColourSheet sheet) {
  const int s = Index(sheet);
  auto* page = new QWidget(this);
  auto* row = new QHBoxLayout(page);
  if (sheet == TColourSheet::Samples) {
    auto* grid = new TSampleGrid(page, dialog_, [this] { Refresh(); });
    grid->setMinimumSize(136, 125);
    pictures_[s] = grid;
  } else {
    const bool rgb = sheet == TColourSheet::Rgb;
    auto* picture = new TSheetPictureWidget(page, [this, rgb](int w, int h) {
      return rgb ? dialog_.DrawRgbPicture(w, h) : dialog_.DrawHsbPicture(w, h);
    });
    picture->Pressed = [this, picture, rgb](int x, int y) {
      if (rgb)
        dialog_.RgbImageMouseDown(x, y, picture->width(), picture->height());
      else
        dialog_.HsbImageMouseDown(x, y, picture->width(), picture->height());
      Refresh();
    };
    picture->Moved = [this, picture, rgb](int x, int y, bool left) {
      if (rgb)
        dialog_.RgbImageMouseMove(x, y, left, picture->width(), picture->height());
      else
        dialog_.HsbImageMouseMove(x, y, left, picture->width(), picture->height());
      if (left) Refresh();
    };
    picture->setToolTip(Text(rgb ? "色をRGB（赤、緑、青）で選択します。" : "色をHSB（色相、彩度、明度）で選択します。"));
    picture->Released = [this] { dialog_.ImageMouseUp(); };
    pictures_[s] = picture;
  }
  row->addWidget(pictures_[s], 1);

  auto* panel = new QGridLayout();
  row->addLayout(panel);
  spoid_[s] = new QPushButton(Text("ｽﾎﾟｲﾄﾞ"), page);
  connect(spoid_[s], &QPushButton::clicked, this, &TColorEditDialogView::StartEyedropper);
  panel->addWidget(spoid_[s], 0, 0, 1, 2);
  current_[s] = new QLabel(page);
  current_[s]->setFixedSize(30, 20);
  current_[s]->setToolTip(Text("現在の色"));
  old_[s] = new QLabel(page);
  old_[s]->setFixedSize(22, 21);
  old_[s]->setToolTip(Text("設定前の色"));
  // Clicking an old swatch puts the old colour back, as handled in eventFilter.
  old_[s]->installEventFilter(this);
  panel->addWidget(current_[s], 1, 0);
  panel->addWidget(old_[s], 1, 1);
  const char* rgbLabels[3] = {"赤 (R)", "緑 (G)", "青 (B)"};
  const char* hsbLabels[3] = {"色相", "彩度", "明度"};
  for (int i = 0; i < 3; ++i) {
    auto* label = new QLabel(Text(sheet == TColourSheet::Hsb ? hsbLabels[i] : rgbLabels[i]), page);
    edits_[s][i] = new QLineEdit(page);
    edits_[s][i]->setFixedWidth(40);
    edits_[s][i]->installEventFilter(this);
    connect(edits_[s][i], &QLineEdit::editingFinished, this, [this, s, i] { EditDone(s, i); });
    panel->addWidget(label, 2 + i, 0);
    panel->addWidget(edits_[s][i], 2 + i, 1);
  }
  if (sheet != TColourSheet::Samples) {
    const char* rgbRadio[3] = {"赤", "緑", "青"};
    const char* hsbRadio[3] = {"色相", "彩度", "明度"};
    auto* radios = new QHBoxLayout();
    auto* group = new QButtonGroup(page);
    for (int i = 0; i < 3; ++i) {
      auto* radio = new QRadioButton(Text(sheet == TColourSheet::Rgb ? rgbRadio[i] : hsbRadio[i]), page);
      group->addButton(radio);
      radio->setChecked(i == 0);
      radios->addWidget(radio);
      connect(radio, &QRadioButton::toggled, this, [this, sheet, i](bool on) {
        if (!on) return;
        (sheet == TColourSheet::Rgb ? dialog_.RgbDepth : dialog_.HsbDepth) = static_cast<TDepthChannel>(i);
        Refresh();
      });
    }
    panel->addLayout(radios, 5, 0, 1, 2);
  }
  return page;
}

// The clamp covers a tab index of -1, which QTabWidget reports when it has no current tab.
TColourSheet TColorEditDialogView::VisibleSheet() const { return kTabSheets[std::clamp(tabs_->currentIndex(), 0, 2)]; }

void TColorEditDialogView::Refresh() {
  // refreshing_ stays set through every write below, so the target, box and slider handlers ignore
  // the signals those writes emit.
  refreshing_ = true;
  setWindowTitle(QString::fromStdString(dialog_.Caption));
  const TColourSheet sheet = VisibleSheet();
  const int s = Index(sheet);
  const auto texts = dialog_.SheetEdits(sheet);
  for (int i = 0; i < 3; ++i)
    if (!edits_[s][i]->hasFocus()) edits_[s][i]->setText(QString::fromStdString(texts[static_cast<std::size_t>(i)]));
  Paint(*current_[s], dialog_.CurrentColour);
  Paint(*old_[s], dialog_.OldColour);
  // While the eyedropper runs, only the swatches and edits follow the sampled colour, not the
  // picture.
  if (!dialog_.SpoidActive) pictures_[s]->update();
  const int target = dialog_.TargetIndex;
  if (target >= 0 && target < static_cast<int>(targets_.size()) && targets_[static_cast<std::size_t>(target)])
    targets_[static_cast<std::size_t>(target)]->setChecked(true);
  if (transparent_) transparent_->setChecked(dialog_.Tr0Ticked());
  if (backToClear_) backToClear_->setEnabled(dialog_.BackColourButtonEnabled());
  if (trSlider_) {
    // The same inversion as the slider handler: opacity 200 sets position 55.
    trSlider_->setValue(255 - dialog_.TrValue());
    if (!trEdit_->hasFocus()) trEdit_->setText(QString::number(dialog_.TrValue()));
  }
  if (oneHue_) {
    oneHue_->setText(Text(dialog_.OptionCaption()));
    oneHue_->setEnabled(dialog_.OptionEnabled());
    oneHue_->setChecked(dialog_.OptionTicked());
  }
  refreshing_ = false;
}

void TColorEditDialogView::EditDone(int sheet, int index) {
  QLineEdit* edit = edits_[sheet][index];
  const std::string shown =
      dialog_.PalEditExit(static_cast<TColourSheet>(sheet), index, edit->text().trimmed().toStdString());
  edit->setText(QString::fromStdString(shown));
  edit->selectAll();
  Refresh();
}

void TColorEditDialogView::StartEyedropper() {
  std::string reason;
  if (!dialog_.GetColorBtnClick(reason)) return;
  setCursor(Qt::CrossCursor);
  // Grabbing the mouse sends moves and releases from anywhere on the screen to this dialog, where
  // the eyedropper handles them.
  grabMouse(Qt::CrossCursor);
}

void TColorEditDialogView::mouseMoveEvent(QMouseEvent* event) {
  if (dialog_.SpoidActive) {
    const QPoint global = event->globalPosition().toPoint();
    const int s = Index(VisibleSheet());
    // Over the current or old swatch its stored colour is sampled, not the screen; elsewhere an
    // unreadable pixel sends nothing, but the view still refreshes.
    if (current_[s]->rect().contains(current_[s]->mapFromGlobal(global))) {
      dialog_.SpoidMove(static_cast<std::uint32_t>(dialog_.CurrentColour));
    } else if (old_[s]->rect().contains(old_[s]->mapFromGlobal(global))) {
      dialog_.SpoidMove(static_cast<std::uint32_t>(dialog_.OldColour));
    } else if (const auto pixel = ScreenPixel(global)) {
      dialog_.SpoidMove(*pixel);
    }
    Refresh();
    return;
  }
  QDialog::mouseMoveEvent(event);
}

void TColorEditDialogView::mouseReleaseEvent(QMouseEvent* event) {
  if (dialog_.SpoidActive) {
    releaseMouse();
    unsetCursor();
    // Only a left-button release is passed as true; any other button ends the eyedropper with
    // false.
    dialog_.SpoidMouseUp(event->button() == Qt::LeftButton);
    Refresh();
    update();
    return;
  }
  QDialog::mouseReleaseEvent(event);
}

bool TColorEditDialogView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    // A press on any of the three old swatches sets the target back to the old colour and redraws
    // the board; the press is consumed.
    for (QLabel* swatch : old_)
      if (watched == swatch) {
        dialog_.SetTargetColor(dialog_.OldColour);
        dialog_.RefreshBoard();
        Refresh();
        return true;
      }
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == trEdit_ && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
      // A step of one is taken at once, as Enter takes a typed value.
      const int value = trEdit_->text().trimmed().toInt() + (key->key() == Qt::Key_Up ? 1 : -1);
      trEdit_->setText(QString::number(std::clamp(value, 0, 255)));
      TrEditDone();
      return true;
    }
    for (int s = 0; s < 3; ++s)
      for (int i = 0; i < 3; ++i) {
        if (watched != edits_[s][i]) continue;
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
          const int step = key->key() == Qt::Key_Up ? 1 : -1;
          edits_[s][i]->setText(QString::fromStdString(
              dialog_.PalEditStep(static_cast<TColourSheet>(s), i, edits_[s][i]->text().toStdString(), step)));
          Refresh();
          return true;
        }
        // Enter commits and is consumed, so it does not reach the dialog's default button.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
          EditDone(s, i);
          return true;
        }
      }
  }
  return QDialog::eventFilter(watched, event);
}

void TColorEditDialogView::TrEditDone() {
  bool number = false;
  // Text that is not a number sets opacity 0; out-of-range numbers are clamped, so 300 gives 255
  // and slider position 0.
  const int value = std::clamp(trEdit_->text().trimmed().toInt(&number), 0, 255);
  // If the slider already stands at that position, valueChanged does not fire and the form is not
  // called.
  trSlider_->setValue(255 - (number ? value : 0));
  trEdit_->selectAll();
}

void TColorEditDialogView::showEvent(QShowEvent* event) {
  // FormShow runs before the tab is chosen, so the sheet the form holds picks the tab; a change of
  // tab also stores it back and refreshes.
  dialog_.FormShow();
  tabs_->setCurrentIndex(TabOf(dialog_.ActiveSheet));
  QDialog::showEvent(event);
  raise();
  activateWindow();
  Refresh();
}

void TColorEditDialogView::hideEvent(QHideEvent* event) {
  // The visible sheet is saved before FormHide so the next show opens on it.
  dialog_.ActiveSheet = VisibleSheet();
  dialog_.FormHide();
  QDialog::hideEvent(event);
}

void TColorEditDialogView::keyPressEvent(QKeyEvent* event) {
  int key = VirtualKeyFromQt(event->key(), event->nativeScanCode());
  // Keys with a virtual code, other than Escape and Return, are also forwarded to the running main
  // form's key routing with the shift and mouse-button state; the dialog then handles the key as
  // usual.
  if (key != 0 && MainForRunF && event->key() != Qt::Key_Escape && event->key() != Qt::Key_Return) {
    MainForRunF->Keys().ForwardDialogKeyDown(key, true, ShiftStateFromQt(event->modifiers(), QGuiApplication::mouseButtons()));
    if (key == 0) return;
  }
  QDialog::keyPressEvent(event);
}

void RegisterColorDialogView() { RegisterPanelView<TColorEditDialogF, TColorEditDialogView>(); }
