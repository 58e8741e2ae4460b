/*
 * Builds the view of the edit panel (TTmExePanel3F) for two of its modes. Drop mode shows a grid
 * of choice buttons; new-board mode shows a size list with OK and Cancel. The constructor resets
 * CloseRequested and builds one layout according to Mode. Every click calls a panel function, and
 * the view then closes if the panel set CloseRequested, with Choice deciding between OK and
 * Cancel. In drop mode, a timer that watches the pointer may also close the window.
 */
#include "ui/panels/qt/DropPanelView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Clock.h"
#include "core/Img.h"
#include "platform/ModalResult.h"
#include "platform/qt/QtPictures.h"
#include "platform/qt/PanelViews.h"
#include "platform/qt/PopupMouseCheckTimer.h"
#include "platform/qt/WindowFrame.h"
#include "ui/panels/DropObjPanel.h"
#include "ui/panels/TmExePanel3F.h"
#include "ui/panels/qt/TmExePanel3FView.h"

namespace {

constexpr int kDropMode = 7;
constexpr int kNewBoardMode = 9;
constexpr int kColumns = 3;

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TDropPanelView::TDropPanelView(TTmExePanel3F& panel, QWidget* owner) : QDialog(owner), panel_(panel) {
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
  // Cleared before anything runs, so a request left over from an earlier showing does not close
  // this one.
  panel_.CloseRequested = false;
  if (panel_.Mode == kNewBoardMode)
    BuildNewBoard();
  else
    BuildDrop();
  adjustSize();
  // Places the window so the cursor sits a third of the way across its width and 20 px below its
  // top edge; for a 300 px wide window that is 100 px in.
  MoveFrameTo(*this, QCursor::pos() - QPoint(width() / 3, 20));
}

void TDropPanelView::BuildDrop() {
  // The panel fills Drop (caption, pictures, buttons) first, and everything below is built from
  // it.
  SetupDropButtons(panel_);
  setWindowTitle(Text(panel_.Drop.Caption));
  auto* layout = new QVBoxLayout(this);
  if (panel_.Drop.TargetPicture) {
    auto* target = new QLabel(this);
    target->setPixmap(QPixmap::fromImage(QImageOfPicture(*panel_.Drop.TargetPicture)));
    target->setToolTip(Text(panel_.Drop.TargetHint));
    layout->addWidget(target);
  }
  auto* grid = new QGridLayout();
  layout->addLayout(grid);
  for (std::size_t i = 0; i < panel_.Drop.Buttons.size(); ++i) {
    auto* button = new QPushButton(this);
    button->setMinimumSize(120, 36);
    connect(button, &QPushButton::clicked, this, [this, i] {
      DropButtonClick(panel_, i);
      Refresh();
      CloseIfAsked();
    });
    if (panel_.Drop.Buttons[i].Role == TDropRole::NextPage && panel_.Drop.SourcePicture) {
      button->setIcon(QPixmap::fromImage(QImageOfPicture(*panel_.Drop.SourcePicture)));
      button->setIconSize(QSize(kDropPictureSide, kDropPictureSide));
      button->setMinimumHeight(kDropPictureSide + 8);
    }
    const int n = static_cast<int>(i);
    // Lays the buttons out three per row: button 4 goes to row 1, column 1.
    grid->addWidget(button, n / kColumns, n % kColumns);
    buttons_.push_back(button);
  }
  if (panel_.Drop.CheckBoxesShown) {
    auto* background = new QCheckBox(QStringLiteral("背景色を透明"), this);
    auto* outside = new QCheckBox(QStringLiteral("外側を透明"), this);
    connect(background, &QCheckBox::toggled, this, [this](bool on) { panel_.TransparentBackground = on; });
    connect(outside, &QCheckBox::toggled, this, [this](bool on) { panel_.TransparentOutside = on; });
    layout->addWidget(background);
    layout->addWidget(outside);
  }
  Refresh();
  // Focus goes to the first enabled button, so Enter picks it.
  for (QPushButton* button : buttons_)
    if (button->isEnabled()) {
      button->setFocus();
      break;
    }
  mouseCheck_ = new TPopupMouseCheckTimer(
      *this,
      [this](TDesktopPoint cursor, const TDesktopRect& frame) {
        // Each tick gives the panel the cursor, the window frame and the time of day; once the
        // panel sets CloseRequested, the timer closes the dialog as cancelled.
        panel_.DialogMouseCheckTimerTimer(cursor, frame, MillisecondsOfDay());
        return panel_.CloseRequested;
      },
      [this] { done(kModalCancel); });
  setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 8 * fontMetrics().height());
}

void TDropPanelView::Refresh() {
  // Bounded by both sizes, so in new-board mode, where Drop.Buttons may be empty, the OK and
  // Cancel buttons are left as they are.
  for (std::size_t i = 0; i < buttons_.size() && i < panel_.Drop.Buttons.size(); ++i) {
    const TDropButton& b = panel_.Drop.Buttons[i];
    buttons_[i]->setText(Text(b.Caption));
    buttons_[i]->setToolTip(Text(b.Hint));
    buttons_[i]->setEnabled(b.Enabled);
  }
  // A drop from this board, or one added again from here, may close by the
  // pointer.
  if (mouseCheck_ && isVisible() && panel_.Drop.Internal) mouseCheck_->Start();
}

void TDropPanelView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Refresh in the constructor runs while the window is still hidden, so the pointer watch of an
  // internal drop starts here on the first showing.
  if (mouseCheck_ && panel_.Drop.Internal) mouseCheck_->Start();
}

void TDropPanelView::hideEvent(QHideEvent* event) {
  if (mouseCheck_) mouseCheck_->Stop();
  QDialog::hideEvent(event);
}

void TDropPanelView::BuildNewBoard() {
  SetupNewBoardPanel(panel_);
  setWindowTitle(QStringLiteral("新規 - 新しいボードを作成"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("画像サイズ"), this));
  auto* sizes = new QComboBox(this);
  sizes->setMaxVisibleItems(20);
  for (const std::string& item : panel_.NewBoard.SizeItems) sizes->addItem(Text(item));
  sizes->setCurrentIndex(panel_.NewBoard.SizeIndex);
  connect(sizes, &QComboBox::activated, this, [this, sizes](int index) {
    TmSizeCBoxSelect(panel_, index);
    // After a selection the panel may rewrite the last size entry, so that item's text is
    // refreshed from SizeItems.
    sizes->setItemText(sizes->count() - 1, Text(panel_.NewBoard.SizeItems.back()));
  });
  layout->addWidget(sizes);
  auto* clear = new QCheckBox(QStringLiteral("現在の内容を全て消して、置換える"), this);
  connect(clear, &QCheckBox::toggled, this, [this](bool on) { panel_.NewBoard.ClearAll = on; });
  layout->addWidget(clear);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] {
    ChangeNewTmOKBtnClick(panel_);
    CloseIfAsked();
  });
  auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  layout->addWidget(ok);
  layout->addWidget(cancel);
  buttons_ = {ok, cancel};
  setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 8 * fontMetrics().height());
}

void TDropPanelView::CloseIfAsked() {
  // Choice -1 means nothing was chosen, so the dialog closes as cancelled; any other choice closes
  // it as OK.
  if (panel_.CloseRequested) done(panel_.Choice == -1 ? kModalCancel : kModalOk);
}

void TDropPanelView::reject() {
  // Cancel, Escape and the close box all mark no choice before closing, which CloseIfAsked and the
  // panel read as cancelled.
  panel_.Choice = -1;
  QDialog::reject();
}

void RegisterEditPanelForms() {
  RegisterPanelView(typeid(TTmExePanel3F), [](TPanel& plain, QWidget* owner) -> std::unique_ptr<QDialog> {
    auto& panel = static_cast<TTmExePanel3F&>(plain);
    // Only drop mode (7) and new-board mode (9) use this view; every other mode gets
    // TTmExePanel3FView.
    if (panel.Mode == kDropMode || panel.Mode == kNewBoardMode) return std::make_unique<TDropPanelView>(panel, owner);
    return std::make_unique<TTmExePanel3FView>(panel, owner);
  });
}
