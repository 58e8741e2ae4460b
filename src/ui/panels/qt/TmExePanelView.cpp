/*
 * Builds and runs the Qt window for TTmExePanelF, with two pages laid out at fixed pixel
 * positions. The pen page has 8 kind buttons, 8 size buttons, a 64-cell colour grid with a marker,
 * and an option, OK and close row. The eraser page has 10 sizes, the clear buttons and キャンセル. Mode
 * picks which page is shown, and the window is fixed to that page's size. Each click calls a panel
 * handler and then CloseIfAsked, which either ends the dialog or calls Refresh to redraw the
 * checked states, glyphs and marker from the panel. A pointer-watch timer runs only while the
 * window is shown.
 */
#include "ui/panels/qt/TmExePanelView.h"
#include "ui/panels/qt/SaveImageView.h"
#include "core/CursorDM.h"

#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <functional>

#include "core/Clock.h"
#include "platform/FontAliases.h"
#include "platform/qt/PanelViews.h"
#include "platform/qt/PopupMouseCheckTimer.h"
#include "ui/panels/qt/DialogKeys.h"
#include "ui/panels/TmExePanel.h"
#include "ui/panels/qt/ButtonLayoutView.h"
#include "ui/panels/qt/TmDialogView.h"
#include "ui/panels/qt/TmExeDialogView.h"
#include "ui/panels/qt/InputDlgView.h"
#include "ui/panels/qt/TmExePanel3FView.h"
#include "ui/panels/qt/DropPanelView.h"
#include "ui/panels/qt/TmExePanel2View.h"
#include "ui/panels/qt/TmNewFView.h"

namespace {

using Panel = TTmExePanelF;

// Kind and size buttons are 44 x 36; the pen page's columns, then the grid.
constexpr int kButtonW = 44;
constexpr int kButtonH = 36;
constexpr int kKindX = 4;
constexpr int kSizeX = 52;
constexpr int kColumnTop = 26;
// Eight cells span seven pitches plus the last cell's own side.
constexpr int kGridSide = 7 * Panel::kCellPitch + Panel::kCellSide;
constexpr int kPenPageW = Panel::kGridLeft + kGridSide + 6;
// 26 + 8 × 36 + 6 = 320 px high.
constexpr int kPenPageH = kColumnTop + 8 * kButtonH + 6;
// The eraser page: two columns of five sizes, then the clear buttons.
constexpr int kEraseSide = 52;
// 4 + 2 × 54 + 8 = 120, which makes the page 120 + 224 + 4 = 348 wide and 26 + 5 × 54 + 4 = 300
// high.
constexpr int kClearX = 4 + 2 * (kEraseSide + 2) + 8;
constexpr int kClearW = 224;
constexpr int kClearH = 46;
constexpr int kErasePageW = kClearX + kClearW + 4;
constexpr int kErasePageH = kColumnTop + 5 * (kEraseSide + 2) + 4;
// Glyph pixel heights for the ten eraser sizes, in button order.
constexpr std::array<int, 10> kEraseGlyphHeights{3, 5, 8, 11, 16, 21, 27, 29, 37, 43};

// One hint per kind button, in button order; the text before the line break is the tool's name.
const char* const kKindHints[8] = {
    "ペン\n普通のペンで描きます。",
    "マーカー・墨ペン\n半透明のマーカーで描きます。もう一度押すと、動かす速さで太さが変わる墨ペンになります。",
    "直線\n縦か横の直線のマーカーで描きます。もう一度押すと不透明な直線になります。一番下の◆は閉じた所を塗り、"
    "閉じていなければ四角を塗ります。",
    "隠しペン\n囲んだ所を隠します。もう一度押すと線の太さで隠すようになります。",
    "透明ペン\n囲んだ所を透かして隠します。もう一度押すと線の太さで隠すようになります。",
    "図形ペン\nドラッグで線・四角・楕円を２つの太さで描きます。一番下の◇は順にクリックした点をつなぐ図形になり、"
    "同じ所を２回クリックすると閉じます。",
    "バケツ\n２つの●はクリックした所と同じ色の範囲を塗ります。その他はドラッグで塗った部品を作ります。",
    "テキストペン\nドラッグでテキストを作ります（下へドラッグすると縦書き）。サイズはテキストの背景です。",
};

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Loads a PNG from the panel folder under the default art folder; a missing file gives a null
// pixmap.
QPixmap Art(const QString& name) {
  return QPixmap(QString::fromStdString(TCursorDM::DefaultArtFolder() + "/panel/") + name + QStringLiteral(".png"));
}

QFont PanelFont(int pixels) {
  QFont font(Text(ResolveFontAlias("ＭＳ Ｐゴシック")));
  font.setPixelSize(pixels);
  return font;
}

// Rgb reads 0x00RRGGBB, the glyph colours of the size groups. FromColourValue reads 0x00BBGGRR,
// the panel's colour values.
QColor Rgb(std::uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
QColor FromColourValue(std::int32_t colour) {
  const auto c = static_cast<std::uint32_t>(colour);
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// A caption glyph at its font height and colour, with a thin grey edge so
// that the light ones show on the button.
QPixmap GlyphPixmap(const QString& caption, int height, const QColor& colour, QSize size) {
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  // A blank caption or a height of zero or less gives a fully transparent pixmap.
  if (caption.trimmed().isEmpty() || height <= 0) return pixmap;
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QFont font = PanelFont(height);
  QPainterPath path;
  path.addText(0, 0, font, caption);
  const QRectF box = path.boundingRect();
  // The text is laid at the origin and then moved so that its bounding box centre sits at the
  // pixmap's centre, whatever the glyph's baseline.
  path.translate(size.width() / 2.0 - box.center().x(), size.height() / 2.0 - box.center().y());
  painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
  painter.setBrush(colour);
  painter.drawPath(path);
  return pixmap;
}

QToolButton* SquareButton(QWidget* parent, int x, int y, int w, int h) {
  auto* button = new QToolButton(parent);
  button->setGeometry(x, y, w, h);
  // Checkable, so the checked style shows the pressed one. No focus, so clicks leave the keyboard
  // focus where showEvent put it.
  button->setCheckable(true);
  button->setIconSize(QSize(w - 4, h - 4));
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

QLabel* Caption(QWidget* parent, const QString& text, int x, int w) {
  auto* label = new QLabel(text, parent);
  label->setFont(PanelFont(15));
  label->setGeometry(x, 4, w, 20);
  return label;
}

// The 64 colour cells; presses and releases go to the panel by cell.
class TColourGridView : public QWidget {
 public:
  TColourGridView(QWidget* parent, std::function<void(int, TPanelMouseButton)> pressed,
                  std::function<void(int)> released)
      : QWidget(parent), pressed_(std::move(pressed)), released_(std::move(released)) {
    setGeometry(Panel::kGridLeft, Panel::kGridTop, kGridSide, kGridSide);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Cells run row-major, eight per row: cell 10 is column 2, row 1.
    for (int cell = 0; cell < 64; ++cell)
      painter.fillRect(cell % 8 * Panel::kCellPitch, cell / 8 * Panel::kCellPitch, Panel::kCellSide,
                       Panel::kCellSide, FromColourValue(Panel::CellColour(cell)));
  }
  void mousePressEvent(QMouseEvent* event) override {
    const QPoint at = event->position().toPoint();
    pressedCell_ = Panel::ColourCellAt(at.x(), at.y());
    // A press outside every cell is ignored, and its release will fire nothing.
    if (pressedCell_ < 0) return;
    // Any button other than right or middle counts as left.
    const TPanelMouseButton button = event->button() == Qt::RightButton    ? TPanelMouseButton::Right
                                     : event->button() == Qt::MiddleButton ? TPanelMouseButton::Middle
                                                                           : TPanelMouseButton::Left;
    pressed_(pressedCell_, button);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const QPoint at = event->position().toPoint();
    const int cell = pressedCell_;
    pressedCell_ = -1;
    // The release reaches the panel only when it lands on the pressed cell and is not a
    // right-button release; a right click reaches the panel only as a press.
    if (event->button() != Qt::RightButton && cell >= 0 && Panel::ColourCellAt(at.x(), at.y()) == cell)
      released_(cell);
  }

 private:
  std::function<void(int, TPanelMouseButton)> pressed_;
  std::function<void(int)> released_;
  int pressedCell_ = -1;
};

// The rounded frame around the current colour, in black or white against it.
class TColourMarkerView : public QWidget {
 public:
  explicit TColourMarkerView(QWidget* parent) : QWidget(parent) {
    // Clicks pass through the marker to the grid beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(Panel::kMarkerSide, Panel::kMarkerSide);
  }
  QColor Colour;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Weighted brightness with red, green and blue at 3:6:1, up to 2550. Yellow gives 2295 and a
    // black frame; pure blue gives 255 and a white frame.
    const bool light = Colour.red() * 3 + Colour.green() * 6 + Colour.blue() > 1280;
    painter.setPen(QPen(light ? Qt::black : Qt::white, 3));
    // A 3 px pen inset by 1.5 px keeps the whole stroke inside the widget.
    painter.drawRoundedRect(QRectF(1.5, 1.5, width() - 3, height() - 3), 4, 4);
  }
};

}  // namespace

TTmExePanelView::TTmExePanelView(TTmExePanelF& panel, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      panel_(panel),
      penPage_(new QWidget(this)),
      erasePage_(new QWidget(this)) {
  setFont(PanelFont(21));
  // The pressed kind, size and option buttons must stand out at a glance.
  setStyleSheet("QToolButton:checked { background: #c4d8f4; border: 2px solid #2f6cc0; border-radius: 3px; }");
  BuildPenPage();
  BuildErasePage();
  const bool eraser = panel_.Mode == TTmExePanelF::kEraserMode;
  setWindowTitle(eraser ? "消しゴム" : "ペン・バケツ");
  QWidget* shown = eraser ? erasePage_ : penPage_;
  (eraser ? penPage_ : erasePage_)->hide();
  shown->move(0, 0);
  // The window takes exactly the shown page's size and cannot be resized.
  setFixedSize(shown->size());
  mouseCheck_ = new TPopupMouseCheckTimer(
      *this,
      [this](TDesktopPoint cursor, const TDesktopRect& frame) {
        panel_.DialogMouseCheckTimerTimer(cursor, frame, MillisecondsOfDay());
        return panel_.CloseRequested;
      },
      [this] { CloseIfAsked(); });
}

void TTmExePanelView::BuildPenPage() {
  penPage_->resize(kPenPageW, kPenPageH);
  Caption(penPage_, "種類", kKindX, kButtonW);
  sizeCaption_ = Caption(penPage_, "サイズ", kSizeX, Panel::kGridLeft - kSizeX);
  for (int i = 0; i < 8; ++i) {
    // The buttons stack at a 36 px pitch with no gap, starting just below the captions.
    QToolButton* kind = kind_[static_cast<std::size_t>(i)] =
        SquareButton(penPage_, kKindX, kColumnTop + i * kButtonH, kButtonW, kButtonH);
    kind->setToolTip(kKindHints[i]);
    // Kinds 0 and 7 are drawn glyphs; the others load art kindN with N = i + 1, so i = 1 loads
    // kind2.
    if (i == 0 || i == 7)
      kind->setIcon(GlyphPixmap(i == 0 ? "●" : "Ｔ", 21, Qt::black, kind->iconSize()));
    else
      kind->setIcon(Art(QStringLiteral("kind%1").arg(i + 1)));
    connect(kind, &QToolButton::clicked, this, [this, i] {
      // The global ::KindButton, not the member of the same name, turns the index into the
      // argument PenTypeBtnClick takes.
      panel_.PenTypeBtnClick(::KindButton(i));
      CloseIfAsked();
    });
    QToolButton* size = size_[static_cast<std::size_t>(i)] =
        SquareButton(penPage_, kSizeX, kColumnTop + i * kButtonH, kButtonW, kButtonH);
    connect(size, &QToolButton::clicked, this, [this, i] {
      panel_.PenTypeBtnClick(::SizeButton(i));
      CloseIfAsked();
    });
  }
  grid_ = new TColourGridView(
      penPage_,
      [this](int cell, TPanelMouseButton button) {
        panel_.Shape1MouseDown(cell, button);
        // A press only redraws; the close check waits for the release.
        Refresh();
      },
      [this](int cell) {
        panel_.Shape1MouseUp(cell);
        CloseIfAsked();
      });
  marker_ = new TColourMarkerView(penPage_);

  // The row starts 6 px under the grid and runs to 4 px above the page's bottom. Three buttons
  // with two 4 px gaps share the grid's width.
  const int rowY = Panel::kGridTop + kGridSide + 6, rowH = kPenPageH - rowY - 4;
  const int third = (kGridSide - 8) / 3;
  option_ = new QToolButton(penPage_);
  option_->setCheckable(true);
  option_->setFocusPolicy(Qt::NoFocus);
  option_->setGeometry(Panel::kGridLeft, rowY, third, rowH);
  connect(option_, &QToolButton::clicked, this, [this] {
    panel_.PenOptionBtnClick();
    CloseIfAsked();
  });
  ok_ = new QPushButton("OK", penPage_);
  ok_->setGeometry(Panel::kGridLeft + third + 4, rowY, third, rowH);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, [this] {
    panel_.PenOKBtnClick();
    CloseIfAsked();
  });
  penClose_ = new QPushButton("閉じる", penPage_);
  penClose_->setGeometry(Panel::kGridLeft + 2 * (third + 4), rowY, third, rowH);
  // Only OK takes Enter.
  penClose_->setAutoDefault(false);
  connect(penClose_, &QPushButton::clicked, this, [this] {
    panel_.PenConfigCancelBtnClick();
    CloseIfAsked();
  });
}

void TTmExePanelView::BuildErasePage() {
  erasePage_->resize(kErasePageW, kErasePageH);
  Caption(erasePage_, "サイズ", 4, 2 * kEraseSide);
  for (int i = 0; i < 10; ++i) {
    QToolButton* size = eraseSize_[static_cast<std::size_t>(i)] = SquareButton(
        erasePage_, 4 + i / 5 * (kEraseSide + 2), kColumnTop + i % 5 * (kEraseSide + 2), kEraseSide, kEraseSide);
    size->setIcon(GlyphPixmap("●", kEraseGlyphHeights[static_cast<std::size_t>(i)], Qt::black, size->iconSize()));
    connect(size, &QToolButton::clicked, this, [this, i] {
      panel_.EraseSizeBtnClick(i);
      CloseIfAsked();
    });
  }
  for (std::size_t i = 0; i < clear_.size(); ++i) {
    const TClearButton& what = TTmExePanelF::kClearButtons[i];
    QPushButton* button = clear_[i] = new QPushButton(QIcon(Art(what.Id)), what.Caption, erasePage_);
    button->setGeometry(kClearX, 4 + static_cast<int>(i) * (kClearH + 2), kClearW, kClearH);
    button->setIconSize(QSize(36, 36));
    button->setToolTip(what.Hint);
    button->setAutoDefault(false);
    // Lets eventFilter see the release of a clear button that was dragged away.
    button->installEventFilter(this);
    connect(button, &QPushButton::clicked, this, [this, tag = what.Tag] {
      panel_.AnimConfigBtnClick(tag);
      CloseIfAsked();
    });
  }
  // The button sits below five clear rows: y = 4 + 5 × 48 + 2 = 246, and it fills the page down to
  // 4 px above the bottom, 50 px high.
  const int cancelY = 4 + 5 * (kClearH + 2) + 2;
  cancel_ = new QPushButton("キャンセル", erasePage_);
  cancel_->setGeometry(kClearX, cancelY, kClearW, kErasePageH - cancelY - 4);
  cancel_->setAutoDefault(false);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    panel_.CloseBtnClick();
    CloseIfAsked();
  });
}

void TTmExePanelView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // FormShow runs on every showing and before Refresh, so the buttons reflect the panel's state at
  // that moment.
  panel_.FormShow();
  Refresh();
  (panel_.Mode == TTmExePanelF::kEraserMode ? cancel_ : penClose_)->setFocus();
  mouseCheck_->Start();
}

void TTmExePanelView::hideEvent(QHideEvent* event) {
  mouseCheck_->Stop();
  QDialog::hideEvent(event);
}

// Escape and the title bar's close button run the panel's cancel for the shown page.
// QDialog::reject is not called, so the window stays open unless the panel sets CloseRequested.
void TTmExePanelView::reject() {
  if (panel_.Mode == TTmExePanelF::kEraserMode)
    panel_.CloseBtnClick();
  else
    panel_.PenConfigCancelBtnClick();
  CloseIfAsked();
}

void TTmExePanelView::keyPressEvent(QKeyEvent* event) {
  if (ForwardKeyToBoard(event)) return;
  QDialog::keyPressEvent(event);
}

bool TTmExePanelView::eventFilter(QObject* watched, QEvent* event) {
  // A clear button dragged off itself runs when let go inside the window.
  if (event->type() == QEvent::MouseButtonRelease) {
    // qobject_cast gives null for anything that is not a push button, which then matches no clear
    // button.
    auto* button = qobject_cast<QPushButton*>(watched);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    for (std::size_t i = 0; i < clear_.size(); ++i)
      if (button == clear_[i] && mouse->button() == Qt::LeftButton && !button->rect().contains(at)) {
        const QPoint inWindow = button->mapTo(this, at);
        // Passes the release point in window coordinates, together with the window's size, to the
        // panel.
        panel_.BtnEndDrag(TTmExePanelF::kClearButtons[i].Tag, inWindow.x(), inWindow.y(), width(), height());
        CloseIfAsked();
      }
  }
  return QDialog::eventFilter(watched, event);
}

void TTmExePanelView::Refresh() {
  if (panel_.Mode == TTmExePanelF::kEraserMode) {
    // Slot 1 has no enabled flag here and keeps its state.
    clear_[0]->setEnabled(panel_.EraseAllEnabled);
    clear_[2]->setEnabled(panel_.EraseBKEnabled);
    clear_[3]->setEnabled(panel_.SwapDrawBkEnabled);
    clear_[4]->setEnabled(panel_.DeleteUndoBuffEnabled);
    // Only the size at EraseSizeDown is checked; an index outside 0 to 9 leaves none checked.
    for (int i = 0; i < 10; ++i) EraseSizeButton(i)->setChecked(i == panel_.EraseSizeDown());
    return;
  }
  const int kindDown = panel_.KindButtonDown(), sizeDown = panel_.SizeButtonDown();
  const TSizeGroup group = panel_.SizeGroup();
  sizeCaption_->setText(Text(group.Caption));
  for (int i = 0; i < 8; ++i) {
    KindButton(i)->setChecked(i == kindDown);
    QToolButton* size = SizeButton(i);
    size->setChecked(i == sizeDown);
    const TSizeGlyph& glyph = group.Glyphs[static_cast<std::size_t>(i)];
    // A non-negative ArrowImage loads art arrowN with N = ArrowImage + 1; otherwise the size shows
    // its caption glyph.
    size->setIcon(glyph.ArrowImage >= 0
                      ? Art(QStringLiteral("arrow%1").arg(glyph.ArrowImage + 1))
                      : GlyphPixmap(Text(glyph.Caption), glyph.Height, Rgb(glyph.Colour), size->iconSize()));
  }
  const TOptionButton option = panel_.OptionButton();
  option_->setVisible(option.Visible);
  option_->setText(Text(option.Caption));
  option_->setToolTip(Text(option.Hint));
  option_->setChecked(option.Down);
  QFont font = option_->font();
  // The option's pressed state is also shown in bold.
  font.setBold(option.Down);
  option_->setFont(font);
  const TDesktopPoint at = panel_.ColourMarker();
  // marker_ holds the TColourMarkerView made in BuildPenPage.
  auto* marker = static_cast<TColourMarkerView*>(marker_);
  marker->Colour = FromColourValue(panel_.Colour);
  marker->move(at.x, at.y);
  // Raised so the frame is drawn above the colour grid.
  marker->raise();
  marker->update();
}

void TTmExePanelView::CloseIfAsked() {
  if (panel_.CloseRequested) {
    // The timer is stopped before the dialog ends, so it cannot fire into a closed window.
    mouseCheck_->Stop();
    done(kModalOk);
    return;
  }
  Refresh();
}

// Registers this view and every other panel view in one call.
void RegisterPanelsViews() {
  RegisterPanelView<TTmExePanelF, TTmExePanelView>();
  RegisterSaveImageView();
  RegisterCommandDialogView();
  RegisterSettingsDialogView();
  RegisterButtonLayoutView();
  RegisterInputDlgView();
  RegisterNewDialogView();
  RegisterEditorPanelsView();
  RegisterEditPanelForms();
}
