/*
 * Builds the new-and-add dialog's window on the TTmNewF model. The constructor calls FormShow,
 * lays the nine tool buttons from the model's faces on a three-column grid, puts the child box and
 * Cancel under them and moves the window near the pointer. Each click, Cancel and drag released
 * outside its button calls a model handler and then CloseIfAsked, which ends the modal loop with
 * kModalOk once the model has set CloseRequested. The child box writes ChildChecked back on every
 * toggle.
 */
#include "ui/panels/qt/TmNewFView.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include "core/CursorDM.h"
#include "platform/FontAliases.h"
#include "platform/ModalResult.h"
#include "platform/qt/PanelViews.h"
#include "platform/qt/WindowFrame.h"
#include "ui/panels/qt/DialogKeys.h"
#include "ui/panels/TmNewF.h"

namespace {

constexpr int kClientWidth = 294;
constexpr int kButtonW = 94;
constexpr int kButtonH = 78;
constexpr int kGap = 4;

QString Text(const char* text) { return QString::fromUtf8(text); }

QFont BoldFont() {
  QFont font(QString::fromStdString(ResolveFontAlias("ＭＳ Ｐゴシック")));
  font.setPixelSize(15);
  font.setBold(true);
  return font;
}

QIcon Glyph(const char* name) {
  return QIcon(QString::fromStdString(TCursorDM::DefaultArtFolder() + "/panel/") + Text(name) +
               QStringLiteral(".png"));
}

}  // namespace

TTmNewFView::TTmNewFView(TTmNewF& dialog, QWidget* owner) : QDialog(owner), dialog_(dialog) {
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
  setWindowTitle(Text(TTmNewF::kCaption));
  // FormShow runs before any of the model's faces or enabled fields are read below.
  dialog_.FormShow();
  const auto& faces = TTmNewF::Faces();
  for (int i = 0; i < kNewButtonCount; ++i) {
    auto* button = new QToolButton(this);
    const TNewButtonFace& face = faces[static_cast<std::size_t>(i)];
    button->setText(Text(face.Caption).trimmed());
    button->setToolTip(Text(face.Hint));
    button->setIcon(Glyph(face.Glyph));
    button->setIconSize(QSize(44, 36));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFont(BoldFont());
    // Column i % 3 and row i / 3. For i = 4 this gives x = 4 + 98 = 102 and y = 4 + 82 = 86.
    button->setGeometry(kGap + (i % 3) * (kButtonW + kGap), kGap + (i / 3) * (kButtonH + kGap), kButtonW, kButtonH);
    button->installEventFilter(this);
    const auto which = static_cast<TNewButton>(i);
    connect(button, &QToolButton::clicked, this, [this, which] {
      dialog_.Click(which);
      CloseIfAsked();
    });
    buttons_[static_cast<std::size_t>(i)] = button;
  }
  buttons_[static_cast<std::size_t>(TNewButton::Paste)]->setEnabled(dialog_.PasteEnabled);
  buttons_[static_cast<std::size_t>(TNewButton::QAPage)]->setEnabled(dialog_.QAPageEnabled);
  // The top of the row under the three rows of buttons: 4 + 3 * 82 = 250. The box sits 4 below it
  // and Cancel at it.
  const int bottom = kGap + 3 * (kButtonH + kGap);
  child_ = new QCheckBox(Text(TTmNewF::kChildCaption), this);
  child_->setFont(BoldFont());
  child_->setToolTip(Text(TTmNewF::kChildHint));
  child_->setGeometry(kGap, bottom + 4, 170, 28);
  child_->setEnabled(dialog_.ChildEnabled);
  child_->setChecked(dialog_.ChildChecked);
  connect(child_, &QCheckBox::toggled, this, [this](bool on) { dialog_.ChildChecked = on; });
  cancel_ = new QPushButton(Text(TTmNewF::kCancelCaption), this);
  cancel_->setFont(BoldFont());
  cancel_->setToolTip(Text(TTmNewF::kCancelHint));
  // Right-aligned: 294 - 4 - 100 = 190.
  cancel_->setGeometry(kClientWidth - kGap - 100, bottom, 100, 36);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    dialog_.CloseBtnClick();
    CloseIfAsked();
  });
  // QRect::bottom() is top + height - 1, so the height is 250 + 35 + 4 = 289.
  setFixedSize(kClientWidth, cancel_->geometry().bottom() + 4);
  cancel_->setFocus();
  // Near the pointer, a little above it.
  MoveFrameTo(*this, QCursor::pos() - QPoint(width() / 2, height() / 5 - 40));
}

void TTmNewFView::CloseIfAsked() {
  // The window stays open after any handler that leaves CloseRequested false.
  if (dialog_.CloseRequested) done(kModalOk);
}

void TTmNewFView::keyPressEvent(QKeyEvent* event) {
  // A key the board reports as taken goes no further; any other gets QDialog's own handling.
  if (ForwardKeyToBoard(event)) return;
  QDialog::keyPressEvent(event);
}

bool TTmNewFView::eventFilter(QObject* watched, QEvent* event) {
  // A button dragged off itself runs when let go inside the window.
  if (event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    for (int i = 0; i < kNewButtonCount; ++i) {
      QToolButton* button = buttons_[static_cast<std::size_t>(i)];
      // Only a left-button release on the watched button, outside that button's own rect, counts
      // here. A release inside the rect is left to the button's normal click.
      if (watched != button || mouse->button() != Qt::LeftButton || button->rect().contains(at)) continue;
      const QPoint inWindow = button->mapTo(this, at);
      button->setDown(false);
      // The second argument tells whether the release point, mapped from button to window
      // coordinates, lies inside the window.
      dialog_.BtnEndDrag(static_cast<TNewButton>(i), rect().contains(inWindow));
      CloseIfAsked();
      // The release is consumed, and setDown(false) above clears the pressed look it would
      // otherwise have cleared.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void RegisterNewDialogView() { RegisterPanelView<TTmNewF, TTmNewFView>(); }
