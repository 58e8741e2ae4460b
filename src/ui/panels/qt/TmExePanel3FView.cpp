/*
 * Builds and runs the Qt window for TTmExePanel3F. Mode 6 builds the edit panel in a grid. Its
 * pointer-watch timer starts in showEvent and stops in hideEvent, and its placement in a free area
 * happens on show. Every other mode is a column of buttons from the panel's Buttons(): each button
 * puts its code in Choice and closes with OK, and Mode 8 adds check boxes bound to RecordChecks.
 */
#include "ui/panels/qt/TmExePanel3FView.h"

#include <QCheckBox>
#include <QCursor>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Clock.h"
#include "platform/ModalResult.h"
#include "platform/qt/FormPlacement.h"
#include "platform/qt/PopupMouseCheckTimer.h"
#include "platform/qt/WindowFrame.h"
#include "ui/panels/TmExePanel3F.h"
#include "ui/panels/qt/DialogKeys.h"

namespace {

// The grid's columns of command buttons, and their size.
constexpr int kColumns = 4;
constexpr int kButtonWidth = 150;
constexpr int kButtonHeight = 40;

}  // namespace

TTmExePanel3FView::TTmExePanel3FView(TTmExePanel3F& panel, QWidget* owner) : QDialog(owner), panel_(panel) {
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
  // Mode 6 returns early, skipping the move to the pointer; it is placed in showEvent.
  if (panel_.Mode == 6) {
    auto* grid = new QGridLayout(this);
    grid->setSpacing(2);
    BuildEditPanel(*grid);
    return;
  }
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(2);
  for (const TPanelButton& b : panel_.Buttons()) {
    auto* button = new QPushButton(QString::fromStdString(b.Caption), this);
    const int code = b.Code;
    connect(button, &QPushButton::clicked, this, [this, code] {
      panel_.Choice = code;
      done(kModalOk);
    });
    layout->addWidget(button);
  }
  if (panel_.Mode == 8) {
    setWindowTitle(QString::fromStdString(panel_.Title));
    // Wide enough for the title, which tells the record's length.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 8 * fontMetrics().height());
    TTakeFinishChecks& checks = panel_.RecordChecks;
    const std::pair<const char*, bool*> boxes[] = {
        {"音声", &checks.KeepSound}, {"ｺﾈｸﾀ", &checks.AddConnectors},
        {"一時停止", &checks.PlayPause}, {"元に戻す", &checks.Restore}};
    for (const auto& [caption, flag] : boxes) {
      auto* box = new QCheckBox(QString::fromUtf8(caption), this);
      box->setChecked(*flag);
      bool* target = flag;
      // The lambda writes through the pointer, so RecordChecks must outlive the dialog.
      connect(box, &QCheckBox::toggled, this, [target](bool on) { *target = on; });
      layout->addWidget(box);
    }
  }
  adjustSize();
  // At the pointer, as the panel is asked for.
  MoveFrameTo(*this, QCursor::pos() - QPoint(width() / 3, 20));
}

void TTmExePanel3FView::BuildEditPanel(QGridLayout& grid) {
  // Runs before Caption and the button states are read.
  panel_.FormShow();
  setWindowTitle(QString::fromStdString(panel_.Caption));
  // Closes with OK once any handler has set CloseRequested.
  const auto closeIfAsked = [this] {
    if (panel_.CloseRequested) done(kModalOk);
  };
  const TEditButtonState& editor = panel_.Button(TEditButton::EditTextOrSound);
  auto* editorButton = new QPushButton(QString::fromStdString(editor.Caption), this);
  editorButton->setToolTip(QString::fromStdString(editor.Hint));
  editorButton->setMinimumHeight(kButtonHeight);
  connect(editorButton, &QPushButton::clicked, this, [this, closeIfAsked] {
    panel_.EditTextOrSoundBtnClick();
    closeIfAsked();
  });
  // The editor button spans all four columns of row 0.
  grid.addWidget(editorButton, 0, 0, 1, kColumns);
  QWidget* focus = editorButton;
  int place = 0;
  for (std::size_t i = 0; i < kEditButtonCount; ++i) {
    const auto which = static_cast<TEditButton>(i);
    const TEditButtonState& state = panel_.EditButtons[i];
    // The editor button is already placed above, and hidden buttons take no cell, so the visible
    // ones pack together.
    if (which == TEditButton::EditTextOrSound || !state.Visible) continue;
    auto* button = new QPushButton(QString::fromStdString(state.Caption), this);
    button->setToolTip(QString::fromStdString(state.Hint));
    button->setEnabled(state.Enabled);
    button->setMinimumSize(kButtonWidth, kButtonHeight);
    connect(button, &QPushButton::clicked, this, [this, which, closeIfAsked] {
      panel_.EditDialogBtnClick(which);
      closeIfAsked();
    });
    // place counts only the buttons placed so far: place 5 goes to row 2, column 1.
    grid.addWidget(button, 1 + place / kColumns, place % kColumns);
    ++place;
    // Focus stays on the editor button unless a placed button matches FocusButton.
    if (which == panel_.FocusButton()) focus = button;
  }
  focus_ = focus;
  mouseCheck_ = new TPopupMouseCheckTimer(
      *this,
      [this](TDesktopPoint cursor, const TDesktopRect& frame) {
        panel_.DialogMouseCheckTimerTimer(cursor, frame, MillisecondsOfDay());
        return panel_.CloseRequested;
      },
      [this] { done(kModalCancel); });
  adjustSize();
}

void TTmExePanel3FView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (panel_.Mode != 6) return;
  // Runs after show, so the offset is computed from the final width and height.
  const TDesktopPoint offset = panel_.PlacementOffset(width(), height());
  PlaceFormInFreeArea(*this, offset.x, offset.y);
  if (focus_) focus_->setFocus();
  // The Mode check above ensures mouseCheck_ was created, as only BuildEditPanel creates it.
  mouseCheck_->Start();
}

void TTmExePanel3FView::hideEvent(QHideEvent* event) {
  // Checked for null because only Mode 6 has a timer.
  if (mouseCheck_) mouseCheck_->Stop();
  QDialog::hideEvent(event);
}

void TTmExePanel3FView::keyPressEvent(QKeyEvent* event) {
  if (ForwardKeyToBoard(event)) return;
  QDialog::keyPressEvent(event);
}
